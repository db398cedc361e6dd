// The calls that set up the icons beside the history's lines.
#include "audio/sound_files.h"
#include "base/log.h"
#include "calls/call_tables.h"
#include "ui/message/display_text.h"

namespace tova {
namespace {

// Answers nothing both for an operand that names nothing and for a sound that cannot be loaded.
// The second case is logged and goes no further, so a missing file leaves a sound slot empty but
// does not make the script's call fail.
std::optional<AudioHandle> load_history_icon_sound(CallContext& call, i32 resource) {
  if (names_nothing(resource)) return std::nullopt;
  const std::string name = call.resource_name(resource);
  // The slot is sought only if the file was read, so the error logged below may come from either
  // step.
  const auto handle =
      load_sound_file(call.world.resolver, call.world.budget, name).and_then([&](SoundFile file) {
        return call.world.audio.load_into_free_slot(sound_group::kButton, name,
                                                    std::move(file.sound));
      });
  if (handle) return *handle;
  TOVA_DEBUG("qel_vm::runtime::history_icons", "history icon sound {} could not load: {}", name,
             handle.error());
  return std::nullopt;
}

// What the newer dialect's calls share: they take all their arguments or none, and release the
// sounds that they have replaced.
template <size_t N, void (*Act)(CallContext&, HistoryIconState&, std::array<i32, N>)>
ExtcallOutcome on_icons(CallContext& call, Args<N> args) {
  HistoryIconState& icons = call.runtime.history.icons;
  Act(call, icons, args);
  // Drained after `Act`, so the sounds that this very call put in the queue are released before it
  // returns.
  call.world.audio.drain_audio_stop_queue(icons.pending_sound_releases);
  return Continue{};
}

// `N` sets both how many arguments the row takes and the size of the array that the action
// receives, so a row whose count differs from its action's does not compile.
template <u8 N, void (*Act)(CallContext&, HistoryIconState&, std::array<i32, N>)>
inline constexpr Body icon_call = pops_all<N, on_icons<N, Act>>;

// Exists in both dialects and answers 1, so it does not go through `icon_call`. The name is
// resolved now and kept beside the operand.
ExtcallOutcome history_set(CallContext& call, Args<1> args) {
  const auto [resource] = args;
  HistoryIconState& icons = call.runtime.history.icons;
  icons.voice_icon_set = true;
  icons.voice_icon_operand = resource;
  icons.voice_icon_name = call.resource_name(resource);
  TOVA_TRACE("[trace-history] history_set resource_or_text={}", resource);
  return Value{1};
}

void face_enable(CallContext&, HistoryIconState& icons, std::array<i32, 3> args) {
  const auto [enabled, x, y] = args;
  // Enabling also shows the icon, which undoes an earlier hiding by `history_face_ctrl`; disabling
  // hides it as well. Any value but 0 counts as enabled.
  icons.face_enabled = icons.face_shown = enabled != 0;
  icons.face_x = x;
  icons.face_y = y;
}

// Hides or shows the icon without touching whether it is enabled. Asking to show a disabled icon
// leaves it hidden.
void face_ctrl(CallContext&, HistoryIconState& icons, std::array<i32, 1> enabled) {
  icons.face_shown = icons.face_enabled && enabled[0] != 0;
}

// Needs `history_face_enable` to have come first: while the icon is disabled, the group is noted,
// the click point becomes 0 and no sound is loaded or replaced.
void face_init(CallContext& call, HistoryIconState& icons, std::array<i32, 3> args) {
  const auto [group_number, sound_resource, click_point] = args;
  icons.face_group = group_number;
  icons.face_click_point = icons.face_enabled ? click_point : 0;
  if (!icons.face_enabled) return;

  // An unknown group counts as a default one. The lookup adds no group, and the sound given as an
  // argument is still loaded.
  const ButtonGroup group =
      value_in(call.runtime.buttons.button_groups, group_number).value_or(ButtonGroup{});
  // The group's two image operands are used here as sound resources. Their order fixes the slots
  // in `face_sounds`: 0 for normal, 1 for hover and 2 for the argument.
  const std::array resources = {group.normal_image, group.hover_image, sound_resource};
  for (size_t i = 0; i < resources.size(); ++i) {
    icons.replace_sound(icons.face_sounds[i], load_history_icon_sound(call, resources[i]));
  }
}

// Empties the slots that `face_init` filled; the separate `face_call_sound` is left to
// `release_face_sound`. As it does nothing while the icon is disabled, a script has to call it
// before turning the icon off.
void face_exit(CallContext&, HistoryIconState& icons, std::array<i32, 0>) {
  if (!icons.face_enabled) return;
  for (auto& sound : icons.face_sounds) icons.replace_sound(sound, std::nullopt);
}

// Takes the point as given even while the icon is disabled, where `face_init` would store 0.
void set_face_call(CallContext&, HistoryIconState& icons, std::array<i32, 1> point) {
  icons.face_click_point = point[0];
}

void set_face_sound(CallContext& call, HistoryIconState& icons, std::array<i32, 1> resource) {
  // A 0 keeps the present sound; emptying the slot is the work of `release_face_sound`. Another
  // resource that fails to load does empty it, because the loader then answers nothing.
  if (resource[0] == 0) return;
  icons.replace_sound(icons.face_call_sound, load_history_icon_sound(call, resource[0]));
}

void release_face_sound(CallContext&, HistoryIconState& icons, std::array<i32, 0>) {
  icons.replace_sound(icons.face_call_sound, std::nullopt);
}

ExtcallOutcome history_get_secondary_value(CallContext& call, Args<1> args) {
  const auto [record] = args;
  const HistoryBacklog& backlog = call.runtime.history.backlog;
  const auto index = backlog.index_from_newest(record);
  // The index was worked out for the records but is used on `icon_entries`, so the two lists must
  // keep the same order and length. A record that is not there answers `kNoCheckpoint`.
  return Value{index ? backlog.icon_entries[*index].checkpoint_id : kNoCheckpoint};
}

// `history_secondary_icon_enable` has to come first for these arguments to take effect. While the
// icon is disabled, the group, click point and update point are set to 0 and the resource's name
// is not resolved.
void secondary_init(CallContext& call, HistoryIconState& icons, std::array<i32, 5> args) {
  const auto [group, resource, click_point, hover_point, update_point] = args;
  const bool enabled = icons.secondary_enabled;
  icons.secondary_group = enabled ? group : 0;
  icons.secondary_click_point = enabled ? click_point : 0;
  icons.secondary_update_point = enabled ? update_point : 0;
  if (!enabled) return;
  icons.secondary_hover_point = hover_point;
  icons.secondary_name = call.resource_name(resource);
}

void secondary_exit(CallContext&, HistoryIconState& icons, std::array<i32, 0>) {
  // As with the face icon, leaving has an effect only while the icon is enabled, so it belongs
  // before the call that disables it.
  if (!icons.secondary_enabled) return;
  icons.secondary_group = 0;
  icons.secondary_click_point = icons.secondary_hover_point = 0;
}

// Sets the flag that `secondary_init` and `secondary_exit` test. The place is stored even when
// disabling, and the group and points are left alone.
void secondary_enable(CallContext&, HistoryIconState& icons, std::array<i32, 3> args) {
  const auto [enabled, x, y] = args;
  icons.secondary_enabled = enabled != 0;
  icons.secondary_x = x;
  icons.secondary_y = y;
}

using enum Dialect;
using enum Reach;

// Indexes 17 to 19 appear twice: the unmarked row gives only an answer, and the one marked `Newer`
// does the work. Both rows of a pair belong together when an index is changed.
constexpr Call kRows[] = {
    {12, "history_set", pops_or<history_set, 0>, Both, ByName},
    {13, "history_face_enable", icon_call<3, face_enable>, Newer},
    {14, "history_face_ctrl", icon_call<1, face_ctrl>, Newer},
    {15, "history_face_init", icon_call<3, face_init>, Newer},
    {16, "history_face_exit", icon_call<0, face_exit>, Newer},
    {17, "history_set_face_call", answer<1, 1>},
    {17, "history_set_face_call", icon_call<1, set_face_call>, Newer},
    {18, "history_set_face_sound", answer<1, 1>},
    {18, "history_set_face_sound", icon_call<1, set_face_sound>, Newer},
    {19, "history_set_face_sound_release", answer<1, 1>},
    {19, "history_set_face_sound_release", icon_call<0, release_face_sound>, Newer},
    {21, "history_get_secondary_value", pops<1, history_get_secondary_value>, Newer},
    {22, "history_secondary_icon_init", icon_call<5, secondary_init>, Newer},
    {23, "history_secondary_icon_exit", icon_call<0, secondary_exit>, Newer},
    {24, "history_secondary_icon_enable", icon_call<3, secondary_enable>, Newer},
};

}  // namespace

const CallTable kHistoryIconCalls = table_of<call_group::kHistory, kRows>;

}  // namespace tova
