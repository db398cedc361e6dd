/*
 * Drains SDL's event queue and turns it into engine input, in the order the events came. `poll`
 * first stores the new viewport, because cursor positions are measured from its corner, then hands
 * each event to a translator for its kind. The held keys and buttons pair each reported press with
 * one release, and losing the focus releases them all.
 */
#include "platform/window_events.h"

#include <fmt/format.h>

#include <optional>

#include "platform/sdl_library.h"

namespace tova {
namespace {

constexpr std::pair<SDL_Keycode, std::string_view> kKeyNames[] = {
    {SDLK_ESCAPE, "Escape"},        {SDLK_SPACE, "Space"},       {SDLK_RETURN, "Enter"},
    {SDLK_KP_ENTER, "NumpadEnter"}, {SDLK_LCTRL, "ControlLeft"}, {SDLK_RCTRL, "ControlRight"},
    {SDLK_LSHIFT, "ShiftLeft"},     {SDLK_RSHIFT, "ShiftRight"}, {SDLK_LALT, "AltLeft"},
    {SDLK_RALT, "AltRight"},        {SDLK_UP, "ArrowUp"},        {SDLK_DOWN, "ArrowDown"},
    {SDLK_LEFT, "ArrowLeft"},       {SDLK_RIGHT, "ArrowRight"},  {SDLK_TAB, "Tab"},
};

// Letters follow the keyboard's layout. Digits go by their position, and so do the letters of a
// layout that has no Latin ones.
std::optional<std::string> key_name(const SDL_Keysym& key) {
  const auto letter = [](int index) { return fmt::format("Key{:c}", 'A' + index); };
  for (const auto& [code, name] : kKeyNames) {
    if (code == key.sym) return std::string(name);
  }
  // SDL numbers F1 to F12 in a row, so F5 gives 4 + 1.
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12) return fmt::format("F{}", key.sym - SDLK_F1 + 1);
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return letter(key.sym - SDLK_a);
  // The scancodes run from 1 to 9 and then 0, so the 0 key is (9 + 1) % 10 = 0.
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0) {
    return fmt::format("Digit{}", (key.scancode - SDL_SCANCODE_1 + 1) % 10);
  }
  // Only symbols beyond ASCII fall back to the position: a Cyrillic letter on the A key becomes
  // KeyA, while a comma on a letter's position gets no name.
  if (key.sym > SDLK_DELETE && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
    return letter(key.scancode - SDL_SCANCODE_A);
  }
  return std::nullopt;
}

std::optional<u16> mouse_button(u8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButtonEvent::kLeft;
    case SDL_BUTTON_RIGHT: return MouseButtonEvent::kRight;
    case SDL_BUTTON_MIDDLE: return MouseButtonEvent::kMiddle;
    default: return std::nullopt;
  }
}

}  // namespace

WindowNews WindowEvents::poll(const Viewport& cursor_viewport) {
  WindowNews news;
  // The whole viewport is compared, so a picture that moved without changing size is reported too.
  // The event comes before any input measured in the new viewport.
  if (std::exchange(viewport_, cursor_viewport) != cursor_viewport) {
    news.inputs.emplace_back(ResizeEvent{viewport_.size().width, viewport_.size().height});
  }
  for (SDL_Event event; SDL_PollEvent(&event);) translate(event, news);
  return news;
}

// Pumping brings the system's events into the queue, as peeping alone does not. Given no array,
// SDL just counts the matching events and leaves them there.
bool WindowEvents::close_is_pending() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

void WindowEvents::translate(const SDL_Event& event, WindowNews& news) {
  switch (event.type) {
    case SDL_QUIT: news.closed = true; break;
    case SDL_WINDOWEVENT: translate_window_change(event, news); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: translate_key(event, news); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translate_button(event, news); break;
    case SDL_MOUSEMOTION:
      news.inputs.emplace_back(cursor_at(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEWHEEL:
      // Whole notches only: a touch pad's every tremble would otherwise turn a page.
      news.inputs.emplace_back(WheelEvent{static_cast<float>(event.wheel.y)});
      break;
    default: break;
  }
}

void WindowEvents::translate_key(const SDL_Event& event, WindowNews& news) {
  const SDL_Keysym& key = event.key.keysym;
  if (event.type == SDL_KEYUP) {
    // The release carries the name stored at the press, even if the layout has changed since. A
    // key that isn't held, such as one already released on losing the focus, sends nothing.
    if (auto held = held_keys_.extract(key.scancode)) {
      news.inputs.emplace_back(KeyEvent{std::move(held.mapped()), false});
    }
  } else if (event.key.repeat) {
    // This comes before the Alt+Enter test, or holding the keys down would keep switching the
    // mode.
    return;
  } else if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
    // Two presses within one poll cancel out. Enter isn't recorded as held, so its release stays
    // silent as well.
    news.toggles_full_screen = !news.toggles_full_screen;
  } else if (const auto name = key_name(key)) {
    held_keys_[key.scancode] = *name;
    news.inputs.emplace_back(KeyEvent{*name, true});
  }
}

void WindowEvents::translate_button(const SDL_Event& event, WindowNews& news) {
  const std::optional<u16> button = mouse_button(event.button.button);
  if (!button) return;
  const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
  // A second press of a held button, or the release of one that isn't held, is dropped.
  if (pressed ? !held_buttons_.insert(*button).second : !held_buttons_.erase(*button)) return;
  // The position goes first, so that the click is handled where it happened and not at the last
  // reported motion.
  news.inputs.emplace_back(cursor_at(event.button.x, event.button.y));
  news.inputs.emplace_back(MouseButtonEvent{*button, pressed});
}

void WindowEvents::translate_window_change(const SDL_Event& event, WindowNews& news) {
  switch (event.window.event) {
    // The size itself isn't reported here: `poll` finds it by comparing viewports.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: news.exposed = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: news.inputs.emplace_back(FocusEvent{true}); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      release_everything(news);
      news.inputs.emplace_back(FocusEvent{false});
      break;
    default: break;
  }
}

// The real releases go to another window. Alt would stay down after Alt+Tab and block every click.
void WindowEvents::release_everything(WindowNews& news) {
  // The exchange empties the map, so a real release that still arrives later finds nothing to
  // release twice.
  for (auto& [position, name] : std::exchange(held_keys_, {})) {
    news.inputs.emplace_back(KeyEvent{std::move(name), false});
  }
  for (const u16 button : std::exchange(held_buttons_, {})) {
    news.inputs.emplace_back(MouseButtonEvent{button, false});
  }
}

// Nothing is clamped: with the picture's left edge at 160, a cursor at 100, over the bar, gives
// -60.
CursorEvent WindowEvents::cursor_at(int x, int y) const {
  return {static_cast<double>(x - viewport_.area.left),
          static_cast<double>(y - viewport_.area.top)};
}

}  // namespace tova
