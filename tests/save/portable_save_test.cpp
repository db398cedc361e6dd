/*
 * Holds the portable save's reader and writer to each other and to bytes laid out by hand.
 * SampleSave gives a snapshot and its matching file for a chosen version; the tests turn each into
 * the other, then damage one side and expect a refusal. Some faults stop the writer, while others
 * are written and caught only on reading. The tests share no state: each builds its own input.
 */
#include "save/portable_save.h"

#include <cmath>
#include <functional>

#include "save/sample_save.h"
#include "support/results.h"

namespace tova::test {
namespace {

TEST(PortableSave, AnEmptySnapshotHasItsKnownBytes) {
  // The offsets follow from the layout. The tips block starts at 168; its four letters, four
  // words, three flag bytes and two colours bring it to 199, where the record count, 32, stands. A
  // field added before them moves these numbers.
  Bytes expected(2503);
  std::ranges::copy(std::string_view("TOVARSAV\x11"), expected.begin());
  std::ranges::copy(std::string_view("TIP1"), expected.begin() + 168);
  expected[199] = 32;
  std::fill_n(expected.begin() + 2051, 4, 0xFF);
  EXPECT_EQ(write_portable_save({}).value(), expected);
  EXPECT_EQ(read_portable_save(expected).value().text_window_alpha, std::optional(0));

  expected[8] = 18;
  EXPECT_EQ(error_of(read_portable_save(expected)), "unsupported portable save version");
  // Version 1 ends with the text-visible byte: 12 bytes of magic and version, 4 of resume point,
  // 20 for five empty lists, 4 of history count, 16 of text arguments, 8 for two text words and 1
  // flag make 65.
  expected[8] = 1;
  EXPECT_OK(read_portable_save(ByteSpan(expected).first(65)));
  EXPECT_FALSE(read_portable_save(ByteSpan(expected).first(64)));
}

TEST(PortableSave, EveryVersionReadsWholeAndNeverCutShort) {
  for (u32 version = 1; version <= kSaveVersion; ++version) {
    SCOPED_TRACE(version);
    const SampleSave sample(version);
    const Bytes& file = sample.file.bytes();
    const auto read = read_portable_save(file);
    ASSERT_OK(read);
    EXPECT_TRUE(*read == sample.save);
    EXPECT_EQ(write_portable_save(sample.save, {}, version).value(), file);
    EXPECT_OK(write_portable_save(*read)) << "as the newest version";
    // Tries one length in 17. The min keeps the unsigned size from wrapping: 10 left goes to 0 and
    // ends the loop.
    for (size_t size = file.size() - 1; size > 0; size -= std::min<size_t>(size, 17))
      ASSERT_FALSE(read_portable_save(ByteSpan(file).first(size))) << size;
  }
}

TEST(PortableSave, DamageIsNamed) {
  const SampleSave sample(kSaveVersion);
  // Each value goes to a mark that SampleSave sets, so the names must agree. Several are the first
  // past a limit, as 32 for a cursor over 32 tips records. A width of 2 makes a 2 by 2 texture, 16
  // bytes against the 8 stored; 0x7F800000 is a float infinity.
  const std::tuple<const char*, u32, const char*> cases[] = {
      {"magic", 0, "bad portable save magic"},
      {"history", 10001, "save history is too large"},
      {"title", 257, "save blob is too large"},
      {"sprites", 129, "save sprites are too large"},
      {"texture width", 2, "save texture dimensions do not match its RGBA data"},
      {"texture number", 2, "invalid shared save texture"},
      {"history strings", 2, "history string count mismatch"},
      {"option slot", 99, "sprite option slot mismatch"},
      {"tips cursor", 32, "invalid Tips record cursor"},
      {"voice lane", 8, "invalid BGV track"},
      {"random cursor", 2, "invalid action snapshot"},
      {"active bank", 8, "invalid action snapshot"},
      {"line cursor", 1, "invalid action snapshot"},
      {"section duration", 0, "invalid action snapshot"},
      {"running target", 5, "invalid action snapshot"},
      {"delta", 0x7F800000, "invalid action snapshot"},
      {"colour offset", 32768, "invalid child color offset"},
      {"attachment", 16, "invalid saved button attachment"},
      {"strings", 65537, "too many dynamic strings"},
      {"host wait", 7, "invalid host checkpoint"},
  };
  for (const auto& [field, value, error] : cases)
    EXPECT_EQ(error_of(read_portable_save(sample.file.with(field, value))), error) << field;
}

TEST(PortableSave, NothingIsWrittenThatCouldNotBeRead) {
  const SaveSnapshot good = SampleSave(kSaveVersion).save;
  // The writer itself must refuse these. The resized lists are one over 65536, and the pending
  // delta is for record 7, which is not the sample's only target record.
  const std::function<void(SaveSnapshot&)> faults[] = {
      [](SaveSnapshot& save) { save.return_stack.resize(65537); },
      [](SaveSnapshot& save) { save.arg_stack.resize(65537); },
      [](SaveSnapshot& save) { save.action_snapshot.target_records[0].state.scale = NAN; },
      [](SaveSnapshot& save) { save.action_snapshot.state.pending[{7}] = {}; },
      [](SaveSnapshot& save) { save.host_checkpoint->lists[2].resize(65537); },
  };
  for (const auto& fault : faults) {
    SaveSnapshot save = good;
    fault(save);
    EXPECT_FALSE(write_portable_save(save)) << &fault - faults;
  }

  // Long names are cut between characters.
  SaveSnapshot save = good;
  std::string& icon = save.button_attachments->icons.voice_icon_name = "";
  for (int i = 0; i < 1500; ++i) icon += "灯";
  save.title = save.action_snapshot.target_records[0].state.source_name = icon;
  const auto read = read_portable_save(write_portable_save(save).value());
  ASSERT_OK(read);
  // The name is 1500 characters of three bytes. 85 of them make 255; an 86th would end at 258, and
  // a title of 257 is already refused on reading. The source name may be longer and keeps 1024.
  EXPECT_EQ(read->title.size(), 255U);
  EXPECT_EQ(read->button_attachments->icons.voice_icon_name.size(), 255U);
  EXPECT_EQ(read->action_snapshot.target_records[0].state.source_name.size(), 3072U);
}

// The waits and the choice travel in a host checkpoint of their own, which a file that already
// holds another checkpoint keeps as it came; one of ours that the script could not come back to,
// or a choice that could not be declared, is damage.
TEST(PortableSave, TheClickWaitsAndTheChoiceComeBackAndAnotherCheckpointIsCarried) {
  SaveSnapshot save;
  save.return_stack = {40, 80};
  save.script_waits = {{0, WaitRequest::ClickOrTime(800), true, false},
                       {2, WaitRequest::Click(), false, true}};
  save.choice = SavedChoice{
      .settings = {.background = 77, .hover_color = 0xFFFFD27A, .choose_point = 9, .locked = true},
      .options = {{"Go<b>", "plate.png", {200, -100}, 5, 3, -3}, {"灯", "", {0, 0}, 0, 0, 0}},
      .committed = true};
  const auto read = read_portable_save(write_portable_save(save).value());
  ASSERT_OK(read);
  EXPECT_EQ(read->script_waits, save.script_waits);
  EXPECT_EQ(read->choice, save.choice);
  EXPECT_FALSE(read->host_checkpoint);

  const SaveSnapshot sample = SampleSave(kSaveVersion).save;
  SaveSnapshot carried = sample;
  // The sample already holds a host checkpoint, which takes the place in the file, so these waits
  // are lost.
  carried.script_waits = save.script_waits;
  const auto kept = read_portable_save(write_portable_save(carried).value());
  ASSERT_OK(kept);
  EXPECT_EQ(kept->host_checkpoint, sample.host_checkpoint);
  EXPECT_TRUE(kept->script_waits.empty());

  // Unlike the faults above, these are written and refused only on reading. Depth 3 is beyond the
  // two return addresses, a second depth of 0 does not rise above the first, and a plain time wait
  // is not accepted here.
  const std::function<void(SaveSnapshot&)> damage[] = {
      [](SaveSnapshot& bad) { bad.script_waits[1].depth = 3; },
      [](SaveSnapshot& bad) { bad.script_waits[1].depth = 0; },
      [](SaveSnapshot& bad) { bad.script_waits[0].request = WaitRequest::Time(5); },
      [](SaveSnapshot& bad) { bad.choice->options.resize(17); },
  };
  for (const auto& fault : damage) {
    SaveSnapshot bad = save;
    fault(bad);
    EXPECT_EQ(error_of(read_portable_save(write_portable_save(bad).value())),
              "invalid host checkpoint")
        << &fault - damage;
  }
}

}  // namespace
}  // namespace tova::test
