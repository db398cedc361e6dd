/*
 * Renders the VM's status and its events as text, in two functions that share no state. Each
 * switch leaves one kind to the line after it, so a new kind without a case of its own would print
 * as "not booted" or as a wait.
 */
#include "script/status.h"

namespace tova {

std::string to_string(const RuntimeStatus& status) {
  const u32 pc = status.pc;
  const std::string& text = status.text;
  switch (status.kind) {
    case RuntimeStatus::Running: return fmt::format("running pc=0x{:08X}", pc);
    // Stands for waits on time, text and sprites too, since RuntimeStatus::waiting gives WaitFrame
    // to every request that no click ends.
    case RuntimeStatus::WaitFrame: return fmt::format("wait frame (task) pc=0x{:08X}", pc);
    case RuntimeStatus::WaitClick: return fmt::format("wait click (task) pc=0x{:08X}", pc);
    case RuntimeStatus::Halted: return fmt::format("halted pc=0x{:08X}", pc);
    case RuntimeStatus::UnsupportedCommand:
      // With a name the line ends like opcode=18(name), without one in opcode=18.
      return fmt::format("unsupported command pc=0x{:08X} opcode={}{}", pc, status.opcode,
                         text.empty() ? "" : "(" + text + ")");
    case RuntimeStatus::UnsupportedExtcall:
      return fmt::format("unsupported extcall pc=0x{:08X} {}{} dst_slot={}", pc, status.call,
                         text.empty() ? "" : "." + text, status.dst_slot);
    case RuntimeStatus::Faulted: return fmt::format("faulted pc=0x{:08X}: {}", pc, text);
    case RuntimeStatus::NotBooted: break;
  }
  return "not booted";
}

std::string to_string(const RuntimeEvent& event) {
  // An unnamed event still fills its name field, so those lines keep the same shape.
  const std::string_view name = event.name.empty() ? "?" : event.name;
  const auto describe_call = [&](std::string_view label) {
    return fmt::format("{} pc=0x{:08X} cat={} idx={} name={}", label, event.pc, event.call.group,
                       event.call.index, name);
  };
  switch (event.kind) {
    case RuntimeEvent::SkippedCall: return describe_call("ext_skip");
    case RuntimeEvent::UnsupportedCall: return describe_call("unsup_ext");
    case RuntimeEvent::UnsupportedCommand:
      return fmt::format("unsup_cmd pc=0x{:08X} opcode={} name={}", event.pc, event.opcode, name);
    case RuntimeEvent::Waited: break;
  }
  // A sprite wait has its own form here: handle 5 prints as sprite_fx(5), where to_string would
  // give SpriteFx(SpriteHandle(5)).
  return fmt::format("wait pc=0x{:08X} kind={}", event.pc,
                     event.request.kind == WaitKind::SpriteFx
                         ? fmt::format("sprite_fx({})", event.request.payload)
                         : to_string(event.request));
}

}  // namespace tova
