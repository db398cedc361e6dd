#include "gamekit/read_on.h"

#include "ui/input/key_bits.h"

namespace tova::gamekit {

void read_on_while_ctrl_held(ScriptBuilder& script, Operand held, const ScriptBuilder::Body& line) {
  script.mov(held, script.call("get_on_key"));
  script.op(Opcode::BitAnd, held, key_bit::kCtrl);
  const Operand skip_off = script.call("skip_is");
  script.op(Opcode::Eq, skip_off, 0);
  script.op(Opcode::Land, held, skip_off);
  script.when(held, [&] { script.call("skip_set", {1}); });
  line();
  script.when(held, [&] { script.call("skip_set", {0}); });
}

}  // namespace tova::gamekit
