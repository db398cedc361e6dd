// The line step of a game that reads on while the player holds Ctrl. The engine's Ctrl only
// hurries a line's reveal and cuts effects short; whether the line then passes without its click
// is the game's to say, and a game says it as here: before each line it asks for the held keys,
// and while Ctrl is among them it shows the line in skip mode, read before or not.
//
// A line that already waits for its click when Ctrl goes down still waits for it: the script does
// not run while it waits, so only the lines after that click pass.
#pragma once

#include "gamekit/script_builder.h"

namespace tova::gamekit {

// The caller's variables that the step keeps its findings in between the line and after it.
struct CtrlReadOn {
  Operand held;  // Ctrl held, with skip mode off
  Operand gate;  // the game's own setting of whether unread lines may be skipped
};

// Runs `line`, the call that shows a line and waits for it, in skip mode while Ctrl is held and
// skip mode is off, with unread lines let through; then puts both settings back.
void read_on_while_ctrl_held(ScriptBuilder& script, CtrlReadOn kept,
                             const ScriptBuilder::Body& line);

}  // namespace tova::gamekit
