// All the state that a running script can change, as a plain aggregate. Each member belongs to its
// own subsystem, and functions below this layer take the members that they use, never the whole.
#pragma once

#include "assets/ini_document.h"
#include "audio/sound_state.h"
#include "base/text_encoding.h"
#include "font/font_registry.h"
#include "runtime/movie_playback.h"
#include "runtime/system_state.h"
#include "runtime/waits.h"
#include "save/save_state.h"
#include "script/callback_ring.h"
#include "script/message_slots.h"
#include "script/random_table.h"
#include "script/script_thread.h"
#include "script/vm.h"
#include "stage/stage.h"
#include "ui/buttons/button_state.h"
#include "ui/history/history.h"
#include "ui/input/input_control.h"
#include "ui/input/skip_state.h"
#include "ui/message/text_layer.h"
#include "ui/select/select_state.h"
#include "ui/tips/tips_state.h"

namespace tova {

struct Runtime {
  u32 clock_ms = 0;  // the engine's virtual clock; it wraps
  TextLanguage text_language = TextLanguage::Jp;
  IniDocument system_ini;  // empty when the game has none

  // The script: what both of its contexts share, the main script's context and the thread.
  Vm vm;
  ScriptContext main;
  ScriptThread thread;
  CallbackRing callback_ring;
  MessageSlots messages;
  RandomTable random;
  SystemState system;
  Waits waits;

  // The stage.
  Stage stage;

  // Text.
  FontRegistry fonts;
  TextLayer text;
  TextSettings text_settings;
  TipsState tips;
  History history;

  // Input and the interface.
  SkipState skip;
  InputControl input_control;
  ButtonState buttons;
  SelectState selection;

  // Sound and movies.
  SoundState sound;
  MoviePlayback movies;

  // Saving.
  SaveState save;
};

}  // namespace tova
