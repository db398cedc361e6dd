// What holds for a whole VC-1 stream: the sequence header and, in the Advanced profile, the latest
// entry point. The flags carry the names of SMPTE 421M.
#pragma once

#include <optional>

#include "codec/wmv/block_grid.h"
#include "codec/wmv_error.h"

namespace tova::wmv::vc1 {

enum class Profile : u8 { Simple, Main, Advanced };
enum class Quantizer : u8 { Implicit, Explicit, NonUniform, Uniform };

struct SequenceHeader {
  Profile profile = Profile::Simple;
  int level = 0;
  u32 frame_rate_num = 0;
  u32 frame_rate_den = 1;
  u32 coded_width = 0;  // Simple and Main leave the sizes to the container
  u32 coded_height = 0;
  u32 display_width = 0;
  u32 display_height = 0;

  int maxbframes = 0;
  int dquant = 0;
  Quantizer quantizer = Quantizer::Implicit;
  bool loopfilter = false;
  bool fastuvmc = false;
  bool extended_mv = false;
  bool vstransform = false;
  bool overlap = false;
  bool finterpflag = false;

  // Simple and Main.
  bool multires = false;
  bool syncmarker = false;
  bool rangered = false;
  bool res_x8 = false;
  bool res_fasttx = false;
  bool res_rtm_flag = false;  // clear in streams from before the format was final
  bool sprite_mode = false;

  // Advanced.
  int hrd_num_leaky_buckets = 0;
  bool postprocflag = false;
  bool pulldown = false;
  bool interlace = false;
  bool tfcntrflag = false;
  bool broken_link = false;
  bool closed_entry = false;
  bool panscan_flag = false;
  bool refdist_flag = false;
  bool extended_dmv = false;
  std::optional<int> range_mapy;
  std::optional<int> range_mapuv;

  bool advanced() const { return profile == Profile::Advanced; }
  bool integer_transform() const { return advanced() || res_fasttx; }
  GridSize grid() const { return GridSize::of_picture(coded_width, coded_height); }

  bool operator==(const SequenceHeader&) const = default;
};

WmvResult<SequenceHeader> parse_wmv3_sequence_header(ByteSpan extradata);

// The payloads are unescaped. An entry point gives `header` with its own fields replaced.
WmvResult<SequenceHeader> parse_advanced_sequence_header(ByteSpan payload);
WmvResult<SequenceHeader> parse_entry_point(SequenceHeader header, ByteSpan payload);

struct Wvc1Extradata {
  SequenceHeader sequence;  // before any entry point
  SequenceHeader entered;
};

WmvResult<Wvc1Extradata> parse_wvc1_extradata(ByteSpan extradata);

}  // namespace tova::wmv::vc1
