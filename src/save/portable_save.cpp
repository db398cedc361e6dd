/*
 * Reads and writes our own save format. The same transfer functions serve both ways: a
 * `SaveStream` made as a reader fills the fields and one made as a writer stores them, so the
 * order of the calls is the file format. Before the transfer `write_portable_save` cuts its copy
 * to the format's limits and puts resume state in the checkpoint; `read_portable_save` takes that
 * state from there afterwards. Errors wait in the stream until `result()` is asked.
 */
#include "save/portable_save.h"

#include "base/utf8.h"
#include "save/resume_checkpoint.h"
#include "save/save_sections.h"

namespace tova {
namespace {

// These are stored as they lie in memory.
static_assert(sizeof(HistoryRecord) == 9 * sizeof(u32) && sizeof(LineArgs) == 4 * sizeof(u32) &&
              sizeof(TextInitParams) == 8 * sizeof(u32));

// Files of version 1 end after these fields, so adding or reordering any here breaks them; new
// data needs its own step in `transfer_snapshot` under a higher version.
void transfer_first_version(SaveStream& io, SaveSnapshot& save) {
  io.fields(save.resume_pc);
  for (Words* words :
       {&save.return_stack, &save.user_mem, &save.system_mem, &save.temp_mem, &save.memdat})
    io.sequence(*words, kWordVector);
  io.sequence(save.history_records, {10000, "save history is too large"});
  io.fields(save.last_text_args, save.text_base_resource, save.text_mode);
  io.flags<u8>(save.text_visible);
}

void transfer_second_version(SaveStream& io, SaveSnapshot& save) {
  io.fields(save.arg_base);
  for (Words* words : {&save.vars, &save.value_stack, &save.arg_stack})
    io.sequence(*words, kWordVector);
  io.flags<u8>(save.text_initialized);
  io.fields(save.text_init_values, save.text_color, save.text_effect_color);
  io.flags<u8>(save.text_wait_icon_shown);
  io.sequence(save.title, blob_limit(kMaxSavedNameBytes));
  io.fields(save.thumbnail.width, save.thumbnail.height);
  io.pixels(save.thumbnail.pixels, kMaxThumbnailBytes);
  transfer_sprites(io, save.sprites);
  transfer_buttons(io, save.buttons);
  transfer_button_groups(io, save.button_groups);
}

void transfer_snapshot(SaveStream& io, SaveSnapshot& save) {
  io.constant(load_le<u64>(as_byte_span(kPortableSaveMagic).data()), "bad portable save magic");
  io.widened(save.version, 1, kSaveVersion, "unsupported portable save version");
  // Has to be set before the first `since`, which goes by it. At version 9 the steps up to
  // `transfer_sprite_options` run and the later ones do not, in both directions.
  io.version = save.version;

  transfer_first_version(io, save);
  if (io.since(2)) transfer_second_version(io, save);
  if (io.since(3)) io.flags<u8>(save.resume_with_click_wait);
  if (io.since(5)) transfer_bgm_tracks(io, save.bgm_tracks);
  // `fields` needs a value to work on, so an absent alpha is written as 0 and comes back as 0, not
  // as absent.
  if (io.since(7)) io.fields(save.text_window_alpha.emplace(save.text_window_alpha.value_or(0)));
  // The number of records is already known here, because the first-version part has transferred
  // them.
  if (io.since(8)) transfer_history_strings(io, save.history_strings, save.history_records.size());
  if (io.since(9)) transfer_sprite_options(io, save.sprites);
  if (io.since(10)) transfer_tips(io, save.tips);
  if (io.since(10)) transfer_bgv_tracks(io, save.bgv_tracks);
  if (io.since(11)) transfer_action_snapshot(io, save.action_snapshot);
  if (io.since(13)) transfer_sprite_links(io, save.sprite_links);
  // `since` stands before `presence`, as asking for presence uses the stream and an older file has
  // no such mark.
  if (io.since(15) && io.presence(save.button_attachments))
    transfer_button_attachments(io, *save.button_attachments);
  if (io.since(15) && io.presence(save.string_bank)) transfer_string_bank(io, *save.string_bank);
  if (io.since(16) && io.presence(save.host_checkpoint))
    transfer_host_checkpoint(io, *save.host_checkpoint);
  if (io.since(17)) io.fields(save.text_button);
}

void keep_first(auto& items, size_t count) {
  while (items.size() > count) items.erase(std::prev(items.end()));
}

void cut_name(std::string& name) { name.resize(cut_to_bytes(name, kMaxSavedNameBytes).size()); }

void fit_to_format(SaveSnapshot& save) {
  for (Words* memory : {&save.user_mem, &save.system_mem, &save.temp_mem, &save.memdat, &save.vars})
    keep_first(*memory, kWordVector.most);

  // Done before the count is cut, so an oversized button does not push out one that fits: a list
  // one over the limit, with one oversized button, loses just that one.
  std::erase_if(save.buttons, [](const SavedButton& button) {
    return button.texture.pixels.size() > kMaxSmallPictureBytes;
  });
  keep_first(save.sprites, kMaxSavedRecords);
  keep_first(save.buttons, kMaxSavedRecords);
  keep_first(save.button_groups, kMaxSavedRecords);
  keep_first(save.bgm_tracks, kMaxBgmTracks);

  cut_name(save.title);
  for (SavedButton& saved : save.buttons) cut_name(saved.button.name);
  for (SavedBgmTrack& track : save.bgm_tracks) cut_name(track.name);
  if (save.button_attachments) {
    cut_name(save.button_attachments->icons.secondary_name);
    cut_name(save.button_attachments->icons.voice_icon_name);
  }
}

// Enough that the megabytes of pixels are not moved as the buffer grows.
size_t likely_size(const SaveSnapshot& save) {
  constexpr size_t kMemoriesAndRecords = 0x180000;
  size_t size = kMemoriesAndRecords + save.thumbnail.pixels.size();
  // Keyed by buffer, so a texture shared by several sprites counts once.
  std::map<const u8*, size_t> textures;
  for (const SavedSprite& sprite : save.sprites) {
    textures[sprite.texture.pixels.data()] = sprite.texture.pixels.size();
    size += sprite.filter_base_rgba.size();
  }
  for (const auto& texture : textures) size += texture.second;
  for (const SavedButton& button : save.buttons) size += button.texture.pixels.size();
  if (const auto& image = save.sprite_links.target_image) size += image->pixels.size();
  return size;
}

}  // namespace

Result<SaveSnapshot> read_portable_save(ByteSpan bytes) {
  SaveSnapshot snapshot;
  SaveStream io = SaveStream::reader(bytes);
  transfer_snapshot(io, snapshot);
  // Checked before the snapshot is used, since a failed transfer can leave it partly filled.
  TOVA_TRY(io.result());
  TOVA_TRY(take_resume_state_from_checkpoint(snapshot));
  return snapshot;
}

// Tells data that ran out from other failures by the message text, so that error must keep using
// the constant.
bool ends_early(const Error& error) { return error.message() == SaveStream::kEndOfData; }

// `snapshot` is the function's own copy, so the cuts do not reach the caller's. `prefix` goes in
// front of the magic in the same buffer.
Result<Bytes> write_portable_save(SaveSnapshot snapshot, ByteSpan prefix, u32 version) {
  snapshot.version = version;
  fit_to_format(snapshot);
  put_resume_state_in_checkpoint(snapshot);
  ByteWriter out;
  out.reserve(prefix.size() + likely_size(snapshot));
  out.append(prefix);
  SaveStream io = SaveStream::writer(out);
  transfer_snapshot(io, snapshot);
  TOVA_TRY(io.result());
  return out.take();
}

}  // namespace tova
