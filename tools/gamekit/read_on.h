// The line step of a game that reads on while the player holds Ctrl. The engine's Ctrl only
// hurries a line's reveal and cuts effects short; whether the line then passes without its click
// is the game's to say, and a game says it as here: before each line it asks for the held keys,
// and while Ctrl is among them it shows the line in skip mode.
//
// A line that already waits for its click when Ctrl goes down still waits for it: the script does
// not run while it waits, so only the lines after that click pass.
#pragma once

#include "gamekit/script_builder.h"

namespace tova::gamekit {

// Runs `line`, the call that shows a line and waits for it, in skip mode while Ctrl is held and
// skip mode is off, and turns skip mode off again after it. `held` is a variable of the caller's
// that the step keeps its finding in. Skip mode passes an unread line only where the game lets it
// (group 9's call 7 with a value other than 0); a line already read it always passes.
void read_on_while_ctrl_held(ScriptBuilder& script, Operand held, const ScriptBuilder::Body& line);

}  // namespace tova::gamekit
