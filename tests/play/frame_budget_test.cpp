// What one frame of the script may cost, through the real program: a call can touch megabytes, so
// a frame's instructions alone do not bound its time, and the bytes that its calls touch end it
// too.
#include <gmock/gmock.h>

#include "base/ascii.h"
#include "base/work_budget.h"
#include "font/text_render.h"
#include "harness/script_reports.h"
#include "harness/test_game.h"
#include "support/sound_files.h"

namespace tova::test {
namespace {

using gamekit::var;

constexpr u32 kBig = kBankHandleBit | 1;
constexpr u64 kMiB = u64{1} << 20;

// Doubles a text of 1 KiB into a bank slot of 1 MiB, the most that a slot may hold.
void make_big_text(gamekit::ScriptBuilder& s) {
  s.call("strcpyf_string", {-1, std::string(1024, 'x'), kBig});
  for (int i = 0; i < 10; ++i) s.call("strcatf_string", {kBig, kBig});
}

// A voice list of `members` records, each naming `member`.
Bytes voice_list(int members, std::string_view member) {
  std::string records;
  for (int i = 0; i < members; ++i) records += std::string(member).append(32 - member.size(), '\0');
  return Bytes(records.begin(), records.end());
}

// A name of `parts` parts, such as "a/a/a".
std::string deep_name(int parts) {
  std::string name = "a";
  for (int part = 1; part < parts; ++part) name += "/a";
  return name;
}

// Each of these calls costs little in instructions and much in bytes: touched, or what takes as
// long, as pixels filtered, bytes written and parts of paths looked up. Without a bound on those,
// the instructions of one frame made it last seconds, and a window ignore its closing for minutes.
TEST(FrameBudget, AFrameEndsOnceItsCallsHaveTouchedTheirShareOfBytes) {
  struct Case {
    const char* name;
    u64 bytes_per_call;  // at least
    std::function<void(TestGame&)> write;
    std::string options = "--frames 3";
  };
  const auto big_picture = [](TestGame& game, u32 side) {
    game.folder.write_png("big.png", gamekit::flat_image(side, side, 0xFF0000FF));
    game.script.call("sp_set_ex", {0, 0, 0, 1, "big"});  // into slot 1
  };
  const Case cases[] = {
      {"a text of the string bank", kMiB,
       [](TestGame& game) {
         make_big_text(game.script);
         count_within_a_frame(game.script, [&] { game.script.call("strlenf", {kBig}); });
       }},
      {"a text of the script's table", 4 * kMiB,
       [](TestGame& game) {
         const std::string text(4 * kMiB, 'x');
         count_within_a_frame(game.script, [&] { game.script.call("strlenf", {text}); });
       }},
      {"a picture decoded again and again", 4 * kMiB,
       [](TestGame& game) {
         game.folder.write_png("square.png", gamekit::flat_image(1024, 1024, 0xFF0000FF));
         count_within_a_frame(game.script, [&] {
           game.script.call("sp_set_ex", {0, 0, 0, 1, "square"});
         });
       }},
      {"a short text drawn into a large surface", 16 * kMiB,
       [](TestGame& game) {
         std::string text = "<s200>";  // of twenty lines, some 1200 x 4200 pixels
         for (int line = 0; line < 20; ++line) text += "AAAAAAAAAA\n";
         count_within_a_frame(game.script, [&] { game.script.call("sptext", {0, 0, 0, text, 1}); });
       }},
      {"a text too long for a sprite, refused before it is laid out", kMiB,
       [](TestGame& game) {
         make_big_text(game.script);
         count_within_a_frame(game.script, [&] { game.script.call("sptext", {0, 0, 0, kBig, 1}); });
       }},
      {"a long text laid out for a sprite", 60'000 * kLayoutWorkPerByte,
       [](TestGame& game) {
         const std::string text(60'000, 'A');
         count_within_a_frame(game.script, [&] { game.script.call("sptext", {0, 0, 0, text, 1}); });
       }},
      {"a picture painted all over", 64 * kMiB,
       [&](TestGame& game) {
         big_picture(game, 4096);
         count_within_a_frame(game.script, [&] {
           game.script.call("sp_paint", {0, 0, 0, 0, "#FF00FF00", 1});
         });
       }},
      {"a picture blurred", 16 * kMiB,
       [&](TestGame& game) {
         big_picture(game, 2048);
         count_within_a_frame(game.script, [&] { game.script.call("set_filter", {12, 1}); });
       }},
      {"an empty scene saved", kMiB,
       [](TestGame& game) {
         game.script.call("savepoint", {0});
         count_within_a_frame(game.script, [&] { game.script.call("save", {0, 0}); });
       }},
      {"a voice name of 1 MiB played again", kMiB,
       [](TestGame& game) {
         game.script.call("text_init", {8, 520, 152, 0, 970, 580, 152, 28});
         game.script.call("text", {1, "hi", kEmptyString, std::string(kMiB, 'v')});
         count_within_a_frame(game.script, [&] { game.script.call("text_voice_play", {0}); });
       },
       "--frames 12 --click 6:10,10"},
      {"a name of 2048 parts looked up", 2048 * WorkBudget::kBytesPerLookUp,
       [](TestGame& game) {
         const std::string name = deep_name(2048);
         count_within_a_frame(game.script, [&] { game.script.call("file_exist", {name}); });
       }},
      {"a name of 1 MiB looked for in 4096 folders", kMiB,
       [](TestGame& game) {
         std::string folders;
         for (int folder = 0; folder < 4096; ++folder) folders += fmt::format("f{}\n", folder);
         game.folder.write("archive.dat", folders);
         make_big_text(game.script);
         count_within_a_frame(game.script, [&] {
           game.script.call("sp_set_ex", {0, 0, 0, 1, kBig});
         });
       }},
      {"every slot looked at for a save", 1000 * WorkBudget::kBytesPerLookUp,
       [](TestGame& game) {
         count_within_a_frame(game.script, [&] { game.script.call("is_save", {-1}); });
       }},
      {"a voice list of 992 members decoded", 992 * 8820 * sizeof(StereoFrame),
       [](TestGame& game) {
         game.folder.write("v.wav", flat_wave(200, 0.1));
         game.folder.write("m.mix", voice_list(992, "v.wav"));
         count_within_a_frame(game.script, [&] {
           game.script.call("bgm_play", {0, 0, 0, 0, 1, "m.mix", 0});
         });
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestGame game({.newer_dialect = true});
    test.write(game);
    game.script.idle();
    const ProgramRun run = game.play(test.options);
    EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
    const u64 calls = parse_integer<u64>(reports(run.log)).value_or(0);
    EXPECT_GT(calls, 1U) << reports(run.log);
    EXPECT_LE(calls, WorkBudget::kBytesPerFrame / test.bytes_per_call + 1);
  }
}

// A sprite's text is laid out glyph by glyph, and each call that lays one of a mebibyte out held
// its frame for as long as a sixtieth of a second's worth of calls: one longer than a sprite's text
// may be is refused before it is laid out, with one warning until a text fits, and the call answers
// 0.
TEST(FrameBudget, ATextTooLongForASpriteIsRefusedBeforeItIsLaidOut) {
  TestGame game({.newer_dialect = true});
  gamekit::ScriptBuilder& s = game.script;
  make_big_text(s);
  for (const gamekit::Argument& text : {gamekit::Argument(kBig), gamekit::Argument(kBig),
                                        gamekit::Argument("A"), gamekit::Argument(kBig)}) {
    report(s, s.call("sptext", {0, 0, 0, text, 1}));
  }
  s.idle();
  const ProgramRun run = game.play("--frames 3");
  EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  EXPECT_EQ(reports(run.log), "0 0 1 0");
  const std::string refusal =
      "sptext of a text is refused: 1048576 bytes would pass the 65536 bytes that a text of a "
      "sprite may hold";
  EXPECT_EQ(count_of(run.log, refusal), 2U) << run.log.substr(0, 2000);
}

// Laying the backlog's lines out again costs far more than their bytes: a script that changed the
// history window's width in a loop, over long lines, made one frame last many seconds.
TEST(FrameBudget, LayingTheBacklogOutAgainIsChargedToTheFrame) {
  constexpr int kLines = 16;
  constexpr int kMostTries = 30;
  TestGame game({.newer_dialect = true});
  gamekit::ScriptBuilder& s = game.script;
  s.call("history_init_0x_0x", {0xFF0000, 0x00FF00, 4, 2, 1, 10, 40, 0, 10});
  const std::string body(64 << 10, 'A');  // as long as the backlog keeps
  for (int line = 0; line < kLines; ++line) s.call("text", {0, body, "N", kEmptyString});
  // Until the frame ends, or the tries are done: the window is as wide as the count.
  s.mov(var(1), s.call("qel_time_ms"));
  s.mov(var(2), 0);
  const gamekit::Point again = s.here();
  s.mov(var(4), var(2));
  s.op(Opcode::Add, var(4), 600);
  s.call("history_set_rect", {400, var(4), 50, 100});
  s.call("history_get_height");
  s.op(Opcode::Add, var(2), 1);
  s.mov(var(5), var(2));
  s.op(Opcode::Ge, var(5), kMostTries);
  s.when_equal(var(5), 0,
               [&] { s.when_equal(s.call("qel_time_ms"), var(1), [&] { s.jump(again); }); });
  report(s, var(2));
  s.idle();

  std::string clicks;
  for (int frame = 2; frame < 4 * kLines + 4; frame += 4)  // a line lasts four frames at least
    clicks += fmt::format(" --click {}:5,5", frame);
  const ProgramRun run = game.play(fmt::format("--frames {}{}", 4 * kLines + 12, clicks));
  EXPECT_EQ(run.exit_code, 0) << run.log.substr(0, 2000);
  const u64 layouts = parse_integer<u64>(reports(run.log)).value_or(0);
  EXPECT_GT(layouts, 1U) << reports(run.log);
  EXPECT_LT(layouts, kMostTries) << "each layout costs more than its " << kLines * body.size()
                                 << " bytes";
}

}  // namespace
}  // namespace tova::test
