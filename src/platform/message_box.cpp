#include "platform/message_box.h"

#include "base/ascii.h"
#include "base/environment.h"
#include "base/log.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

namespace tova {
namespace {

constexpr std::string_view kLogTarget = "qel_vm::app";

}  // namespace

void show_message_boxes(const std::string& title, const std::vector<std::string>& texts,
                        const Window* window) {
  // What each box is given, for a run that shows none, such as a test's.
  for (const std::string& text : texts) TOVA_INFO(kLogTarget, "[message-box] {}", text);
  if (texts.empty() || equals_ignoring_case(env_text("QEL_MESSAGE_BOX").value_or(""), "off")) {
    return;
  }
  if (const Result<> loaded = load_sdl(); !loaded) {
    TOVA_WARN(kLogTarget, "cannot show a message box: {}", loaded.error());
    return;
  }
  SDL_Window* const parent = window ? window->handle() : nullptr;
  for (const std::string& text : texts) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) != 0) {
      TOVA_WARN(kLogTarget, "cannot show a message box: {}", SDL_GetError());
    }
  }
}

}  // namespace tova
