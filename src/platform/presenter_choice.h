// Which presenter draws the game. OpenGL, as a rule; but where its renderer is a software
// rasteriser, OpenGL costs more than the software compositor on every measure: more of the
// processor while the story plays, a later first frame, and the rasteriser's compiler in memory.
// There the compositor draws, unless the player asks for OpenGL by name.
#pragma once

#include <optional>
#include <string_view>

#include "base/files.h"

namespace tova {

// What the player asked for, in QEL_RENDERER: "software" or "opengl", in any case. Anything else
// asks for nothing.
enum class PresenterWish { None, Software, OpenGl };
PresenterWish presenter_wish(std::optional<std::string_view> setting);

// Whether OpenGL's renderer, as GL_RENDERER names it, draws on the processor.
bool is_software_rasteriser(std::string_view renderer);

// Whether the machine shows any graphics device that OpenGL could draw on, among the devices under
// `devices`. Without one, OpenGL can only be a software rasteriser, and the costs of loading its
// driver to find that out are spared. Where it cannot tell, as on Windows, it answers yes.
bool may_have_gpu(const Path& devices);

}  // namespace tova
