/*
 * Builds the game's whole script in one ScriptBuilder: the title menu, two scenes told in order, a
 * choice, and an ending for each answer that leads back to the title. The scene functions run
 * while the script is built, so the order of their calls is the order of the story. Backgrounds,
 * figures, sounds and the movie are named by plain strings, which must match the assets the game
 * is given.
 */
#include "story.h"

#include "director.h"
#include "menus.h"

namespace tova::sample {
namespace {

constexpr const char* kAkari = "あかり  Akari";
constexpr const char* kYou = "わたし  Me";
constexpr const char* kCat = "ねこ  The cat";

// Callers follow this with a transition; one transition can serve both figures, as at dawn.
void enter_akari(Director& d) { d.show(slot::kAkari, "akari", 420, 120); }
void enter_cat(Director& d) { d.show(slot::kCat, "cat", 150, 320); }

void evening(Director& d) {
  d.scene("dusk", kBlur);
  d.tell(
      "最終のバスは、岬の手前で終点になった。<br>The last bus turned round just short of the "
      "cape.");
  d.tell(
      "潮の匂いと、遠い波の音。<br>The air smelled of salt, and far below the sea was breathing.");
  enter_akari(d);
  d.transition(kFade, 500);
  d.say(kAkari, "あれ、お客さん？　めずらしいね。<br>A visitor? We don't get many of those.");
  d.say(kYou,
        "灯台を見に来たんだ。今夜で最後だと聞いて。<br>I came to see the light. I heard tonight is "
        "its last.");
  d.say(kAkari,
        "うん。おじいちゃんが五十年守った灯りだよ。<br>It is. My grandfather kept it for fifty "
        "years.");
  enter_cat(d);
  d.transition(kBox, 500);
  d.say(kCat, "にゃあ。<br>Mrrow.");
  d.hop(slot::kAkari);
  d.say(kAkari,
        "この子は副灯台長。寝るのが仕事。<br>And this is the deputy keeper. He is in charge of "
        "naps.");
  d.tell("話しているうちに、日は海に沈んだ。<br>While we talked, the sun went into the sea.");
}

void nightfall(Director& d) {
  d.scene("night", kFade, 1500);
  d.tell("夜になっても、灯りはつかなかった。<br>Night came, and the lamp stayed dark.");
  // Akari is entered again although the evening already showed her, as she is after each later
  // change of scene that she speaks in.
  enter_akari(d);
  d.transition(kFade, 500);
  d.say(kAkari,
        "モーターが止まってる。最後の夜なのに……。<br>The motor has stopped. On the very last "
        "night...");
  d.sound("bell");
  d.tell("沖のほうで、小さな鐘が鳴った。<br>Somewhere out on the water, a small bell rang.");
  d.say(kAkari, "漁の船が、まだ一隻戻ってないの。<br>One of the fishing boats isn't back yet.");
  d.say(kAkari,
        "手回しのハンドルならある。浜には焚き木も。<br>There's a hand crank upstairs. Or driftwood "
        "on the beach.");
}

void ending_of_the_lamp(Director& d) {
  d.tell("百二十八段を、二人で駆け上がった。<br>We ran up all one hundred and twenty-eight steps.");
  d.say(kAkari, "いくよ。せーのっ！<br>Ready? Together, now!");
  d.movie("beam");
  d.scene("lit", kFade, 600);
  d.tell("光の腕が、ゆっくりと海をなでた。<br>A long arm of light swept slowly over the sea.");
  d.sound("bell");
  d.tell("鐘の音が、さっきより近くで答えた。<br>The bell answered, nearer than before.");
  enter_akari(d);
  d.transition(kFade, 500);
  d.hop(slot::kAkari);
  d.say(kAkari,
        "朝まで回すからね。覚悟して。<br>We're turning this until morning. I hope you had supper.");
  d.tell("― 終　最後の灯 ―<br>Ending 1 of 2: The Last Light");
}

void ending_of_the_fire(Director& d) {
  d.tell("流木を積んで、浜で火を焚いた。<br>We heaped up driftwood and lit a fire on the beach.");
  d.say(kAkari,
        "灯台ができる前は、こうしてたんだって。<br>This is how they did it before there was a "
        "tower.");
  d.sound("bell");
  d.tell(
      "真夜中すぎ、船は火を目指して帰ってきた。<br>Some time after midnight, the boat came home to "
      "it.");
  d.scene("dawn", kMosaic, 1400);
  enter_akari(d);
  enter_cat(d);
  d.transition(kFade, 600);
  d.say(
      kAkari,
      "灯りって、塔のことじゃなかったんだね。<br>So the light was never really the tower, was it?");
  d.say(kCat, "にゃあ。<br>Mrrow.");
  d.tell("― 終　浜の焚き火 ―<br>Ending 2 of 2: The Fire on the Beach");
}

}  // namespace

ScriptBuilder lighthouse_script() {
  ScriptBuilder s;
  Director d(s);
  Menus menus(s);
  // Both points are made before their places are known, since the choice names them ahead of the
  // endings. The loop below places each one.
  const Point lamp = s.point();
  const Point fire = s.point();

  menus.set_up();
  // Taken after the setup, so that coming back from an ending shows the menu without setting up
  // again.
  const Point title = s.here();
  menus.title_menu();
  menus.open_message_window();
  evening(d);
  nightfall(d);
  d.choose({{"灯台へ上る　Climb the tower", lamp}, {"浜へ下りる　Go down to the beach", fire}});
  // The first pair is spelled out so that the list's element type can be deduced. Another ending
  // needs its own point, an entry in the choice and a pair here.
  for (const auto& [start, ending] :
       {std::pair{lamp, &ending_of_the_lamp}, {fire, &ending_of_the_fire}}) {
    s.place(start);
    ending(d);
    d.keep_system_data();
    d.stop_music();
    d.scene("bk_black", kFade, 1500);
    // Without this jump the first ending would run on into the second, and the second into the
    // subroutines written below.
    s.jump(title);
  }
  menus.write_subroutines();
  return s;
}

}  // namespace tova::sample
