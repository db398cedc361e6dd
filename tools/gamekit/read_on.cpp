#include "gamekit/read_on.h"

#include "ui/input/key_bits.h"

namespace tova::gamekit {
namespace {

// The system group's pair for whether unread lines may be skipped.
constexpr CallId kSetSkipGate{call_group::kSystem, 7};
constexpr CallId kSkipGate{call_group::kSystem, 10};

}  // namespace

void read_on_while_ctrl_held(ScriptBuilder& script, CtrlReadOn kept,
                             const ScriptBuilder::Body& line) {
  script.mov(kept.held, script.call("get_on_key"));
  script.op(Opcode::BitAnd, kept.held, key_bit::kCtrl);
  const Operand skip_off = script.call("skip_is");
  script.op(Opcode::Eq, skip_off, 0);
  script.op(Opcode::Land, kept.held, skip_off);
  // The gate first: skip mode is refused while the line before is unread and the gate is shut.
  script.when(kept.held, [&] {
    script.mov(kept.gate, script.call(kSkipGate));
    script.call(kSetSkipGate, {1});
    script.call("skip_set", {1});
  });
  line();
  script.when(kept.held, [&] {
    script.call("skip_set", {0});
    script.call(kSetSkipGate, {kept.gate});
  });
}

}  // namespace tova::gamekit
