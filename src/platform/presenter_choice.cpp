#include "platform/presenter_choice.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "base/ascii.h"

namespace tova {

PresenterWish presenter_wish(std::optional<std::string_view> setting) {
  if (!setting) return PresenterWish::None;
  if (equals_ignoring_case(*setting, "software")) return PresenterWish::Software;
  if (equals_ignoring_case(*setting, "opengl")) return PresenterWish::OpenGl;
  return PresenterWish::None;
}

bool is_software_rasteriser(std::string_view renderer) {
  constexpr std::array<std::string_view, 3> kRasterisers = {"llvmpipe", "softpipe", "swrast"};
  const std::string name = ascii_lower(renderer);
  return std::ranges::any_of(kRasterisers, [&](std::string_view rasteriser) {
    return name.find(rasteriser) != std::string::npos;
  });
}

bool may_have_gpu(const Path& devices) {
#ifdef _WIN32
  (void)devices;
  return true;
#else
  // Every Linux graphics driver shows its devices in dri/, but for two that have their own nodes:
  // one vendor's own driver, and the one that lends a Windows host's GPU.
  std::error_code error;
  for (const char* node : {"nvidiactl", "dxg"}) {
    if (std::filesystem::exists(devices / node, error)) return true;
  }
  const std::filesystem::directory_iterator dri(devices / "dri", error);
  if (error) return false;
  return std::ranges::any_of(dri, [](const auto& entry) {
    const std::string name = path_to_utf8(entry.path().filename());
    return name.starts_with("card") || name.starts_with("renderD");
  });
#endif
}

}  // namespace tova
