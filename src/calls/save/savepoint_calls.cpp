// Savepoints with their titles and thumbnails, and the history's checkpoints.
#include "base/log.h"
#include "calls/call_tables.h"
#include "runtime/savepoints.h"

namespace tova {
namespace {

// Manages the snapshot that a later save draws on, the title and thumbnail that go with it, and
// the history's checkpoints. The calls share the runtime's SaveState: savepoint, set_window_text
// and history_checkpoint arm a snapshot, and the clearing calls drop it together with any pending
// one. The savepoint lock holds back the first two but neither history_checkpoint nor a clear.
// Thumbnail size and mosaic are settings that must be in place before load_thumbnail composes a
// picture. History calls record a checkpoint, write it, and later restore it by id.
ExtcallOutcome clear_savepoint(SaveState& save, std::string_view trace) {
  save.armed_savepoint.reset();
  save.pending_snapshot.reset();
  TOVA_TRACE("[trace-save] {}", trace);
  return Value{1};
}

ExtcallOutcome savepoint(CallContext& call, Args<1> args) {
  constexpr i32 kClear = 1000;
  SaveState& save = call.runtime.save;
  // Handled ahead of the lock, so 1000 clears even a locked savepoint. The lock and
  // last_save_result stay as they were.
  if (args[0] == kClear) return clear_savepoint(save, "savepoint clear");
  // Set even when the lock then keeps the old image; is_prev_data answers with this flag.
  save.last_save_result = true;
  if (save.savepoint_locked) {
    TOVA_TRACE("[trace-save] savepoint locked, keeping previous image");
    return Value{1};
  }
  // Must come before the trace, which reads through armed_savepoint and relies on it being filled.
  arm_savepoint(call.world);
  TOVA_TRACE("[trace-save] savepoint pc=0x{:08X} sprites={}", save.armed_savepoint->resume_pc,
             save.armed_savepoint->sprites.size());
  return Value{1};
}

ExtcallOutcome save_point_clear(CallContext& call) {
  return clear_savepoint(call.runtime.save, "save_point_clear");
}

// Any nonzero operand locks. The lock only guards against re-arming, so it may be set with nothing
// armed, and then nothing is kept.
ExtcallOutcome save_point_lock(CallContext& call, Args<1> args) {
  const auto [locked] = args;
  call.runtime.save.savepoint_locked = locked != 0;
  TOVA_TRACE("[trace-save] save_point_lock locked={}", locked != 0);
  return Value{1};
}

ExtcallOutcome save_set_title(CallContext& call, Args<1> args) {
  const auto [title] = args;
  // A title that does not resolve leaves the previous one standing, and the script is still
  // answered 1.
  if (auto text = call.strings().resolve_resource_name(static_cast<u32>(title)))
    call.runtime.save.save_title = std::move(*text);
  TOVA_TRACE("[trace-save] save_set_title value={}", title);
  return Value{1};
}

ExtcallOutcome save_set_thumbnail_size(CallContext& call, Args<2> args) {
  const auto [width, height] = args;
  // Kept for the next load_thumbnail; the thumbnail already held is not resized here.
  call.runtime.save.next_thumbnail_size = thumbnail_size(width, height);
  return Value{1};
}

ExtcallOutcome save_thumbnail_mosaic_set(CallContext& call, Args<1> args) {
  const auto [enabled] = args;
  call.runtime.save.thumbnail_mosaic = enabled != 0;
  TOVA_TRACE("[trace-save] save_thumbnail_mosaic_set enabled={}", enabled);
  return Value{1};
}

ExtcallOutcome thumbnail_renew(CallContext& call) {
  capture_save_thumbnail(call.world);
  TOVA_TRACE("[trace-save] thumbnail_renew capture={} mosaic={}",
             call.runtime.save.thumbnail_capture, call.runtime.save.thumbnail_mosaic);
  return Value{1};
}

// Accepts the name as given or with .vrx added. The error text tells a file that could not be
// found or opened from one that could not be decoded, and the caller does the logging.
Result<DecodedImage> read_thumbnail_image(const AssetResolver& resolver, std::string_view name) {
  constexpr std::string_view kSuffixes[] = {"", ".vrx"};
  const auto asset = resolver.resolve_asset_name(name, kSuffixes, largest_image_file);
  if (!asset) return fail("open failed: {}", asset.error());
  auto image = decode_image_resource(*asset, resolver);
  if (!image) return fail("decode failed: {}", image.error());
  return image;
}

ExtcallOutcome load_thumbnail(CallContext& call, Args<1> args) {
  SaveState& save = call.runtime.save;
  const auto [operand] = args;
  // Decided before the name is looked at: every operand other than kEmptyString turns capture off,
  // even if the image then fails to load. In that case the earlier thumbnail stays.
  save.thumbnail_capture = static_cast<u32>(operand) == kEmptyString;
  if (save.thumbnail_capture) {
    TOVA_TRACE("[trace-save] load_thumbnail capture enabled");
    return Value{1};
  }
  const std::string name = call.resource_name(operand);
  if (name.empty()) return Value{1};
  const auto image = read_thumbnail_image(call.world.resolver, name);
  if (!image) {
    TOVA_WARN(log::kRuntime, "[trace-save] load_thumbnail name={} {}", name, image.error());
    return Value{1};
  }
  // The picture is the only layer, and its own size is given as the area to compose before
  // next_thumbnail_size and the mosaic flag are applied.
  const ThumbnailLayer layers[] = {{*image, {}}};
  save.thumbnail = compose_thumbnail(layers, {image->width, image->height},
                                     save.next_thumbnail_size, save.thumbnail_mosaic);
  TOVA_TRACE("[trace-save] load_thumbnail name={} size={}x{}", name, save.thumbnail.width,
             save.thumbnail.height);
  return Value{1};
}

// Scripts make this call at the start of each scene; the text is not shown anywhere.
ExtcallOutcome set_window_text(CallContext& call, Args<2> args) {
  // The two operands serve this log line alone; what follows does not depend on them.
  if (call.vm.tracer.debug_vm_enabled) {
    TOVA_DEBUG("qel_vm::runtime::native_helpers", "[trace-system] set_window_text text={} mode={}",
               args[0], args[1]);
  }
  const bool skipping_scene = scene_skips(call.world.skip_word());
  // A locked or skipped scene keeps the savepoint armed earlier, yet its history checkpoint is
  // still recorded below.
  if (!call.runtime.save.savepoint_locked && !skipping_scene) arm_savepoint(call.world);
  record_history_checkpoint(call.world);
  return Value{1};
}

// Arms without asking about the lock or a skipped scene, unlike set_window_text.
ExtcallOutcome history_checkpoint(CallContext& call) {
  arm_savepoint(call.world);
  record_history_checkpoint(call.world);
  return Continue{};
}

ExtcallOutcome history_save(CallContext& call) {
  // Recorded before the write, so that a checkpoint for this moment exists by then.
  record_history_checkpoint(call.world);
  write_history_checkpoint(call.world);
  return Continue{};
}

ExtcallOutcome history_load(CallContext& call, Args<1> args) {
  const auto [id] = args;
  const SharedSnapshot snapshot =
      call.runtime.save.checkpoints.find(call.world.resolver.game_root(), id);
  // Both tests come before any state is changed, so a refused load answers 0 and leaves the scene
  // as it was. The null test must stay first, as the second one dereferences the snapshot.
  if (!snapshot || !resumes_in_script(call.world, *snapshot)) return Value{0};

  // The script has armed the skip that leads from the checkpoint to the chosen line.
  const auto skip = std::pair(call.vm.history_skip_armed, call.vm.history_skip_target);
  // A checkpoint is taken on a line, to be shown again from the backlog: it holds no wait.
  static_cast<void>(restore_snapshot(call.world, *snapshot));
  // Put back after the restore, so that whatever restore_snapshot leaves in these two fields does
  // not replace the skip the script asked for.
  std::tie(call.vm.history_skip_armed, call.vm.history_skip_target) = skip;
  call.runtime.history.window.open = false;
  call.runtime.buttons.input_lock.arm(call.now(), InputLock::kAfterClickMs);
  return Yield{-1};
}

// Looks under the same root and id as history_load but does not test whether the checkpoint
// resumes in the script, so a yes here does not promise that the load succeeds.
ExtcallOutcome history_exist(CallContext& call, Args<1> args) {
  const auto [id] = args;
  return Value{call.runtime.save.checkpoints.exists(call.world.resolver.game_root(), id)};
}

using enum Dialect;
using enum Reach;

// These share the kSave group with the slot calls, so a number may be used in only one of the two
// tables: 0, 1 and 3 are taken there, 2 and 4 here.
constexpr Call kRows[] = {
    {2, "save_set_title", pops_or<save_set_title, 0>, Both, ByName},
    {4, "save_set_thumbnail_size", pops_or<save_set_thumbnail_size, 0, 0>, Both, ByName},
    {11, "savepoint", pops_or<savepoint, 0>, Both, ByName},
    {12, "save_thumbnail_mosaic_set", pops_or<save_thumbnail_mosaic_set, 0>},
    {22, "thumbnail_renew", thumbnail_renew},
    {31, "load_thumbnail", pops_or<load_thumbnail, 0>},
    {35, "save_point_clear", save_point_clear, Both, ByName},
    {36, "save_point_lock", pops_or<save_point_lock, 0>, Both, ByName},
    {37, "history_save", history_save, Dialect::Newer},
    {38, "history_load", pops<1, history_load>, Dialect::Newer},
    {39, "history_exist", pops<1, history_exist>, Dialect::Newer},
};
constexpr Call kWindowRows[] = {{2, "set_window_text", pops<2, set_window_text>}};
// The string calls are in the kService group too, so 54 must stay unused in their table.
constexpr Call kServiceRows[] = {{54, "history_checkpoint", history_checkpoint, Dialect::Newer}};

}  // namespace

const CallTable kSavepointCalls = table_of<call_group::kSave, kRows>;
const CallTable kWindowTextCalls = table_of<call_group::kDebugWindow, kWindowRows>;
const CallTable kCheckpointCalls = table_of<call_group::kService, kServiceRows>;

}  // namespace tova
