// Most fields are assigned to the snapshot in the same expression that writes them to the file.
#include "save/sample_save.h"

namespace tova::test {
namespace {

// The bank's line, the pending delta and the target list name this same record, so their keys must
// change together.
constexpr u32 kFirstRecord = 0xFFFFFFFF;

SharedPixels pixels(std::string_view bytes) {
  return SharedPixels(Bytes(bytes.begin(), bytes.end()));
}

void story(MarkedFile& f, SaveSnapshot& s) {
  f.words(s.resume_pc = 100);
  // Each list gets a value of its own, 101 to 105, so that two lists swapped in the reader show
  // up. emplace_back returns the new element, which is written after the count of 1.
  for (u32 word = 101;
       Words * list : {&s.return_stack, &s.user_mem, &s.system_mem, &s.temp_mem, &s.memdat})
    f.words(1, list->emplace_back(word++));
  f.mark("history").words(1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
  s.history_records = {{{1, 2, 3, 4}, 5, 6, 7, 8, 9}};
  s.last_text_args = {10, 11, 12, 13};
  f.words(s.text_base_resource = 14, s.text_mode = 15);
  f.octets(s.text_visible = true);
  if (s.version < 2) return;

  f.words(s.arg_base = 110);
  for (u32 word = 111; Words * list : {&s.vars, &s.value_stack, &s.arg_stack})
    f.words(1, list->emplace_back(word++));
  f.octets(s.text_initialized = true);
  f.words(21, 22, 23, 24, 25, 26, 27, 28, s.text_color = 29, s.text_effect_color = 30);
  s.text_init_values = {21, 22, 23, 24, 25, 26, 27, 28};
  f.octets(s.text_wait_icon_shown = false);
  f.mark("title").blob(s.title = "title");
  // Three bytes for a 3 by 4 picture: a thumbnail's data is not held to its dimensions as a
  // sprite's is.
  f.words(3, 4);
  f.blob("any");
  s.thumbnail = {3, 4, pixels("any")};
}

// Two that show one texture.
void sprites(MarkedFile& f, SaveSnapshot& s) {
  const RgbaImage texture{1, 2, pixels("rgbaRGBA")};
  f.mark("sprites").words(2);
  for (const i32 slot : {7, 8}) {
    SavedSprite& p = s.sprites.emplace_back(SavedSprite{{texture, {1, -2, 3}, {9, 10, 11, 12}}});
    f.words(p.slot = slot, 1, -2, 3, p.offset.x = 4, p.offset.y = 5, p.priority_base = 6,
            p.scale = 1.5F, p.color = 8);
    f.octets(p.visible = true);
    f.words(9, 10, 11, 12);
    f.mark("texture width").words(1, 2);
    if (s.version >= 6) {
      if (slot == 7) p.native_projection = {2, 3};
      // A pair of -1 stands for no projection, as at slot 8.
      f.words(slot == 7 ? 2.F : -1.F, slot == 7 ? 3.F : -1.F);
      f.octets(p.center_scale = true);
    }
    // From version 16 both sprites name texture 0, and the pixels follow only where the number
    // first appears, at slot 7. Older files repeat them for each sprite.
    if (s.version >= 16) f.mark("texture number").words(0);
    if (s.version < 16 || slot == 7) f.blob("rgbaRGBA");
    if (s.version >= 12) f.words(1, p.second_scale.emplace(0.5F));
    if (s.version >= 16) f.words(p.other_slot_space = slot == 8);
  }
}

void buttons(MarkedFile& f, SaveSnapshot& s) {
  SavedButton& p = s.buttons.emplace_back(SavedButton{{{2, 1, pixels("RGBArgba")}, {4, 5, 6}}});
  Button& b = p.button;
  f.words(1, p.key.group = 1, p.key.index = 2);
  f.octets(b.visible = true, b.enabled = false, b.alpha = 200);
  f.words(b.gosub_point.emplace(3), 4, 5, 6, p.priority_base = 7, 2, 1);
  // Files before version 4 hold neither a cell size nor a source rectangle, so the reader is to
  // take the whole 2 by 1 image for both.
  p.cell_size = s.version < 4 ? PixelSize{2, 1} : PixelSize{8, 9};
  p.source_rect = s.version < 4 ? PixelRect{0, 0, 2, 1} : PixelRect{10, 11, 12, 13};
  if (s.version >= 4) f.words(8, 9, 10, 11, 12, 13, p.color = 14);
  f.blob(b.name = "button");
  f.blob("RGBArgba");
  // Older files lack these too: the flag is then expected to be 1, and the position that of the
  // sprite, 4 and 5. Versions 12 and 14 overwrite them below, so these lines must come first.
  b.entry_flag = 1;
  b.pos = {4, 5};
  if (s.version >= 12)
    f.words(b.serial = 15, 0, b.entry_flag = 16, b.toggle = 17, 0, b.offmouse_point.emplace(18));
  if (s.version >= 14)
    f.words(b.pos.x = 19, b.pos.y = 20, b.sprite_offset.x = 21, b.sprite_offset.y = 22);

  ButtonGroup& g = s.button_groups[1];
  f.words(1, 1, g.normal_image = 2, g.hover_image = 3, g.onmouse_index = 4);
  if (s.version >= 12) {
    f.words(g.offmouse_index = 5, g.push_index = 6, g.slide_ended = false, g.locked = true,
            g.lock_start_ms = 7, g.lock_duration_ms = 8);
  }
  if (s.version >= 14) f.words(g.toggle = 9);
  if (s.version >= 17) f.words(g.expansion_index.emplace(10));
}

void music(MarkedFile& f, SaveSnapshot& s) {
  s.bgm_tracks = {{2, "theme", true, 30, 40}};
  f.words(1, 2);
  f.blob("theme");
  f.octets(1);
  // Each of the two numbers takes two words, the low one first.
  f.words(30, 0, 40, 0);
}

void history_strings(MarkedFile& f, SaveSnapshot& s) {
  s.history_strings = {HistoryStrings{"name", "voice", "body"}};
  // The count must equal that of the history records, of which story() makes one.
  f.mark("history strings").words(1);
  f.octets(1);
  for (const char* text : {"name", "voice", "body"}) f.blob(text);
}

void sprite_options(MarkedFile& f, SaveSnapshot& s) {
  // The slots repeat those of sprites() in the same order, and sprites() must have run for
  // sprites[0] to exist.
  f.words(2, 7, s.sprites[0].filter_id = 3);
  f.blob("original");
  s.sprites[0].filter_base_rgba = pixels("original");
  f.mark("option slot").words(8, 0, 0);
}

void tips_and_voices(MarkedFile& f, SaveSnapshot& s) {
  TipsState& t = s.tips;
  f.append("TIP1");
  f.mark("tips cursor")
      .words(t.cursor = 31, t.interaction_point = 1, t.completion_point = 2, t.mode = 3);
  f.octets(t.line_open = true, t.custom_colors = false, t.paused = true);
  f.words(t.normal_color = 4, t.active_color = 5, 32);
  t.records[0] = {"a", "b", "c", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true};
  f.words(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
  f.octets(1);
  for (const char* text : {"a", "b", "c"}) f.blob(text);
  // An empty record is 57 bytes: 11 words make 44, the flag 1, and three empty blobs 4 each for
  // their lengths. One of the 32 records is filled, so 31 remain.
  f.zeros(31 * 57);

  s.bgv_tracks = {{7, "rain", false, true, 50}};
  f.words(1);
  f.mark("voice lane").words(7);
  f.blob("rain");
  f.octets(2);
  f.words(50);
}

void action_banks(MarkedFile& f, ActionState& a) {
  ActionBank& bank = a.banks[0];
  bank.mode = BankMode::LoopRun;
  f.words(3, bank.duration_or_cycles = 4, bank.start_ms = 5, bank.looped = true, 1, 31);
  bank.lines[31] = {{{ActionKind::AlphaDelta, {7, 8}, 9}}, {{{{kFirstRecord}}, 10, 11, 12}}, 0, 6};
  // The line's cursor, 0, must stay below its section count, the third word here. The section's
  // kind, duration and two parameters follow, then the running target, with a record count of 1
  // ahead of the key.
  f.mark("line cursor").words(0, 6, 1, 2);
  f.mark("section duration").words(9, 2, 7, 8, 1, 10, 11, 12.F, 1);
  f.mark("running target").words(kFirstRecord);
  // 15 of the 16 banks are empty: mode, duration, start, looped and line count, 5 words or 20
  // bytes each. The backup below holds such an empty bank after its flag and index.
  f.zeros(15 * 20);
  a.backup = BankBackup{.index = 6};
  f.words(1, 6, 0, 0, 0, 0, 0);
  for (size_t i = 0; i < 16; ++i) f.words(a.clear_marks[i] = i == 2);
}

void actions(MarkedFile& f, SaveSnapshot& s) {
  ActionState& a = s.action_snapshot.state;
  s.action_snapshot.random_table = RandomTable{{40, 41}, 1, 42};
  f.words(1, 2, 40, 41);
  f.mark("random cursor").words(1, 42, s.action_snapshot.clock_ms = 43, a.hd_build = false);
  // The bank to wait for has no flag word ahead of it; an empty snapshot has -1 in its place.
  f.mark("active bank")
      .words(a.active_bank = 7, a.last_run_argument = 44,
             s.action_snapshot.sync_wait_bank.emplace(2), a.clear_pending = true);
  action_banks(f, a);

  ActionDelta& d = a.pending[{kFirstRecord}];
  f.words(1, kFirstRecord);
  f.mark("delta").words(d.dx = 1, d.dy = 2, d.dz = 3, d.shake_x = 4, d.shake_y = 5, d.rot_x = 6,
                        d.rot_y = 7, d.rot_z = 8, d.scale = 9, d.alpha = -10);
  f.words(0);

  // The target is button 2 of group 1, the one that buttons() makes.
  s.action_snapshot.target_records = {{{}, {kFirstRecord}, {SpriteTarget::Kind::Button, 1, 2}}};
  SpriteState& p = s.action_snapshot.target_records[0].state;
  f.words(1, kFirstRecord, 1, 1, 2, p.pos.x = 3, p.pos.y = 4, p.pos.z = 5, p.rotation.x = 6,
          p.rotation.y = 7, p.rotation.z = 8, p.scale = 9);
  f.words(p.offset.x = 10, p.offset.y = 11, p.center.x = 12, p.center.y = 13, p.priority_base = 14,
          p.color = 15, 16, 17);
  p.tex_size = p.cell_size = {16, 17};
  f.words(p.visible = true, p.center_scale = false, p.draw_mode = 18, p.aux = 19,
          p.draw_flag = true, 1, 20.F, 21.F);
  p.native_projection = {20, 21};
  f.blob(p.source_name = "source");
  if (s.version >= 12) f.words(1, p.second_scale.emplace(22.F));
}

void links(MarkedFile& f, SavedSpriteLinks& l) {
  f.words(1, 1, 2, l.lanes.target_render_sources[{1, 2}] = 3);
  // The colour offset, third in the struct, comes last in the file, and its values may be
  // negative.
  l.link_records[3] = {{4, 5}, {6, 7}, {-11, 12, 13, 14}, {8, 9, 10}};
  f.words(1, 3, 4, 5, 6.F, 7.F, 8.F, 9.F, 10.F);
  f.mark("colour offset").words(-11, 12, 13, 14);
  l.lanes.target_render_lanes[{1, 2}] = {15, 16};
  f.words(1, 1, 2, 15, 16);
  // An empty slot still takes two words, so after the count the two slots are 1, 17, 0, 0.
  l.handle_slots = {17, std::nullopt};
  f.words(2, 1, 17, 0, 0, l.opaque = true, l.untinted = false, 1, 1, 1);
  f.blob("rgba");
  l.target_image = {1, 1, pixels("rgba")};
}

void attachments_and_strings(MarkedFile& f, SaveSnapshot& s) {
  SavedButtonAttachments& a = s.button_attachments.emplace(SavedButtonAttachments{});
  HistoryIconSettings& i = a.icons;
  f.words(1, a.button_input_block = 2, a.button_lock_remaining_ms = 3, 1);
  f.mark("attachment").words(15, 127, a.attachments[{15, 127}] = 4);
  f.words(i.face_enabled = true, i.face_shown = false, i.face_x = 5, i.face_y = 6, i.face_group = 7,
          i.face_click_point = 8);
  f.words(i.secondary_enabled = true, i.secondary_x = 9, i.secondary_y = 10, i.secondary_group = 11,
          i.secondary_click_point = 12, i.secondary_hover_point = 13, i.secondary_update_point = 14,
          i.voice_icon_set = true);
  f.blob(i.secondary_name = "back");
  f.blob(i.voice_icon_name = "voice");
  a.icon_entries = {{16, true}};
  f.words(a.current_checkpoint_id = 15, 1, 1, 16);

  s.string_bank = {{"text"}, 9};
  f.words(1, 9);
  f.mark("strings").words(1);
  f.blob("text");
}

void host_checkpoint(MarkedFile& f, SaveSnapshot& s) {
  s.host_checkpoint = {2,
                       WaitRequest::Time(3),
                       {4, 5, 6, 7, 8},
                       9,
                       {Words{10}},
                       {{11, true}},
                       WaitRequest::Click(),
                       {12, 13},
                       {true, false, true},
                       {14, 15, 16, 17, 18, 19}};
  f.words(1, 2);
  // The first wait is 2 and 3, kind and value; the click wait is the 3 and 0 before 12. Between
  // them lie four lists, each behind its count: 1, 10, then three empty ones.
  f.mark("host wait").words(2, 3, 4, 5, 6, 7, 8, 9, 1, 10, 0, 0, 0, 1, 11, 1, 3, 0, 12, 13);
  // The three flags are spread among the six numbers: the first before 14, the others between 17
  // and 18.
  f.words(1, 14, 15, 16, 17, 0, 1, 18, 19);
}

}  // namespace

// Builds file and snapshot side by side, in file order, adding each section from the first version
// that has it. What an older version lacks keeps the snapshot's default, unless a section sets the
// value that the reader is to supply.
SampleSave::SampleSave(u32 version) {
  file.mark("magic").append("TOVARSAV");
  file.words(save.version = version);
  story(file, save);
  if (version >= 2) sprites(file, save);
  if (version >= 2) buttons(file, save);
  if (version >= 3) file.octets(save.resume_with_click_wait = true);
  if (version >= 5) music(file, save);
  if (version >= 7) file.words(save.text_window_alpha.emplace(128));
  if (version >= 8) history_strings(file, save);
  if (version >= 9) sprite_options(file, save);
  if (version >= 10) tips_and_voices(file, save);
  if (version >= 11) actions(file, save);
  if (version >= 13) links(file, save.sprite_links);
  if (version >= 15) attachments_and_strings(file, save);
  if (version >= 16) host_checkpoint(file, save);
  if (version >= 17) file.words(save.text_button = 77);
}

}  // namespace tova::test
