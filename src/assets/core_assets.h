// What is read once when a game loads and never changes: the script, its tables, and what they
// tell about the generation of the engine family that the game was made for.
#pragma once

#include <vector>

#include "assets/asset_resolver.h"
#include "assets/graphic_index.h"
#include "assets/table_encoding.h"
#include "base/result.h"
#include "base/text_encoding.h"

namespace tova {

// Games that need behaviour of their own.
enum class GameVariant : u8 { Unidentified, Brisane, Second, Third };

struct CoreAssets {
  Bytes script;             // Script.src, header included
  std::vector<u32> points;  // Point.dat
  Bytes text_dat;
  Bytes file_dat;
  Bytes mem_dat;
  std::vector<GraphicEntry> graphics;

  TextEncoding encoding = TextEncoding::ShiftJis;
  bool text_utf16 = false;
  bool file_names_utf16 = false;
  u32 file_record_start = kTableHeaderBytes;
  u32 file_record_size = kFileRecordBytes;

  bool newer_dialect = false;      // the system DLL says that the game speaks the newer calls
  bool script_calls_time = false;  // the script calls qel_time_ms, which the HD builds brought
  GameVariant variant = GameVariant::Unidentified;

  bool modern_profile() const { return newer_dialect || text_utf16; }
  u32 available_effect_count() const { return newer_dialect ? 99 : script_calls_time ? 49 : 29; }
};

// Script.src is required; a missing table is empty.
Result<CoreAssets> load_core_assets(const AssetResolver& resolver);

}  // namespace tova
