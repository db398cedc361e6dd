#include "save/portable_save.h"

#include "support/results.h"

namespace tova::test {
namespace {

TEST(PortableSave, AnEmptySnapshotHasItsKnownBytes) {
  Bytes expected(2503);
  std::ranges::copy(std::string_view("TOVARSAV\x11"), expected.begin());
  std::ranges::copy(std::string_view("TIP1"), expected.begin() + 168);
  expected[199] = 32;
  std::fill_n(expected.begin() + 2051, 4, 0xFF);
  EXPECT_EQ(write_portable_save({}).value(), expected);

  expected[8] = 18;
  EXPECT_EQ(error_of(read_portable_save(expected)), "unsupported portable save version");
  expected[8] = 1;
  EXPECT_OK(read_portable_save(ByteSpan(expected).first(65)));
  EXPECT_FALSE(read_portable_save(ByteSpan(expected).first(64)));
}

TEST(PortableSave, EveryVersionReadsWholeAndNeverCutShort) {
  SaveSnapshot full;
  const SavedLook look{.texture = *RgbaImage::transparent(2, 2), .position = {3, 4, 5}};
  full.sprites = {{look, 1}, {look, 2}};
  full.buttons = {{look, {1, 2}}};
  full.button_groups[1].toggle = 3;
  full.history_records.resize(1);
  full.history_strings = {HistoryStrings{"a", "b", "c"}};
  full.bgm_tracks = {{0, "theme", true}};
  full.bgv_tracks = {{7, "rain", true, false, 5}};
  full.action_snapshot.target_records = {{.id = ActionSnapshot::target_id(0)}};
  full.button_attachments = SavedButtonAttachments{};
  full.string_bank = {{"x"}, 1};
  full.host_checkpoint = HostCheckpoint{.pending_wait = WaitRequest::Time(9)};
  for (u32 version = 1; version <= kSaveVersion; ++version) {
    SCOPED_TRACE(version);
    const Bytes file = write_portable_save(full, {}, version).value();
    const auto read = read_portable_save(file);
    ASSERT_OK(read);
    EXPECT_EQ(write_portable_save(*read, {}, version).value(), file);
    for (size_t size = file.size() - 1; size > 0; size -= std::min<size_t>(size, 17))
      ASSERT_FALSE(read_portable_save(ByteSpan(file).first(size))) << size;
  }
  full.return_stack.resize(65537);
  EXPECT_EQ(error_of(write_portable_save(full)), "save vector is too large");
}

}  // namespace
}  // namespace tova::test
