/*
 * Parses the headers that govern a stream into a SequenceHeader: the WMV3 kind in one go, the
 * Advanced kind in two steps, where an entry point overlays a copy of the sequence header before
 * it. Fields whose values are dropped are still read, since an element's place depends on the
 * lengths of those before it. Read errors gather in the SyntaxReader and surface at status(), so a
 * header counts only once that has passed.
 */
#include "codec/wmv/vc1/sequence_header.h"

#include "codec/wmv/vc1/syntax_reader.h"
#include "codec/wmv/vc1/units.h"

namespace tova::wmv::vc1 {
namespace {

constexpr int kMainProfile = 1;
constexpr int kComplexProfile = 2;
constexpr int kAdvancedProfile = 3;
constexpr int kHighestLevel = 4;
constexpr int kChroma420 = 1;
constexpr int kExplicitAspectRatio = 15;

// These fields take 32 bits. The DC failure does not stop the reads; it waits in the reader until
// the parser asks for status().
void skip_sprite_fields(SyntaxReader& in) {
  in.read_bits(11, "SPRITE_WIDTH");
  in.read_bits(11, "SPRITE_HEIGHT");
  in.read_bits(5, "SPRITE_RATE");
  in.read_flag("SPRITE_X8");
  if (in.read_flag("SPRITE_DC")) in.fail(unsupported("VC-1 sprite DC coding is unsupported"));
  in.read_bits(3, "SPRITE_SLICE");
}

// The code is half the side, less one: 0 means 2, and 4095 means 8192.
u32 read_coded_side(SyntaxReader& in, Element element) { return 2 * in.read_bits(12, element) + 2; }

Quantizer read_quantizer(SyntaxReader& in) {
  return static_cast<Quantizer>(in.read_bits(2, "QUANTIZER"));
}

// The explicit form counts 32nds of a frame per second, so 959 gives 960/32, or 30. The other
// takes a table entry and a divisor: 3 and 2 give 30000/1001.
void read_frame_rate(SyntaxReader& in, SequenceHeader& header) {
  if (in.read_flag("FRAMERATEIND")) {
    header.frame_rate_num = in.read_bits(16, "FRAMERATEEXP") + 1;
    header.frame_rate_den = 32;
    return;
  }
  constexpr u32 kRates[] = {24, 25, 30, 50, 60, 48, 72};
  const int nr = in.read_bits(8, "FRAMERATENR");
  const int dr = in.read_bits(4, "FRAMERATEDR");
  // Both fields are consumed by now, so an unlisted code merely leaves the rate as it was.
  if (nr < 1 || nr > std::ssize(kRates) || dr < 1 || dr > 2) return;
  header.frame_rate_num = 1000 * kRates[nr - 1];
  header.frame_rate_den = dr == 1 ? 1000 : 1001;
}

void read_display_extension(SyntaxReader& in, SequenceHeader& header) {
  header.display_width = in.read_bits(14, "DISP_HORIZ_SIZE") + 1;
  header.display_height = in.read_bits(14, "DISP_VERT_SIZE") + 1;
  if (in.read_flag("ASPECT_RATIO_FLAG") &&
      in.read_bits(4, "ASPECT_RATIO") == kExplicitAspectRatio) {
    in.read_bits(8, "ASPECT_HORIZ_SIZE");
    in.read_bits(8, "ASPECT_VERT_SIZE");
  }
  if (in.read_flag("FRAMERATE_FLAG")) read_frame_rate(in, header);
  if (in.read_flag("COLOR_FORMAT_FLAG")) {
    for (const char* name : {"COLOR_PRIM", "TRANSFER_CHAR", "MATRIX_COEF"}) in.read_bits(8, name);
  }
}

// Returns the number of buckets because an entry point has one fullness byte for each.
int read_leaky_buckets(SyntaxReader& in) {
  const int buckets = in.read_bits(5, "HRD_NUM_LEAKY_BUCKETS");
  in.read_bits(4, "BIT_RATE_EXPONENT");
  in.read_bits(4, "BUFFER_SIZE_EXPONENT");
  for (int i = 0; i < buckets; ++i) {
    in.read_bits(16, "HRD_RATE");
    in.read_bits(16, "HRD_BUFFER");
  }
  return buckets;
}

// An absent map is nullopt, which differs from a map with the value 0.
std::optional<int> read_range_map(SyntaxReader& in, Element flag, Element value) {
  return in.read_flag(flag) ? std::optional(in.read_bits(3, value)) : std::nullopt;
}

}  // namespace

WmvResult<SequenceHeader> parse_wmv3_sequence_header(ByteSpan extradata) {
  // Four bytes are exactly enough for the shortest form: 32 bits, with no sprite fields and
  // RES_FASTTX set. Thus none of the early returns below can stem from data that ran out; longer
  // forms rely on status() at the end.
  if (extradata.size() < 4) return invalid_data("VC-1 sequence header too short");
  SyntaxReader in(extradata);
  const int profile = in.read_bits(2, "PROFILE");
  if (profile == kComplexProfile) {
    return unsupported("WMV3 Complex profile is not supported by the native decoder");
  }
  if (profile == kAdvancedProfile) {
    return unsupported("VC-1 Advanced profile is not WMV3 Simple/Main syntax");
  }
  if (in.read_flag("RES_Y411")) return unsupported("VC-1 old interlaced Y411 mode is unsupported");

  SequenceHeader header;
  header.profile = profile == kMainProfile ? Profile::Main : Profile::Simple;
  header.sprite_mode = in.read_flag("RES_SPRITE");
  const int rate = in.read_bits(3, "FRMRTQ_POSTPROC");
  header.frame_rate_num = rate == 5 ? 24000 : rate == 6 ? 24 : 30;
  header.frame_rate_den = rate == 5 ? 1001 : 1;
  in.read_bits(5, "BITRTQ_POSTPROC");
  header.loopfilter = in.read_flag("LOOPFILTER");
  header.res_x8 = in.read_flag("RES_X8");
  header.multires = in.read_flag("MULTIRES");
  header.res_fasttx = in.read_flag("RES_FASTTX");
  header.fastuvmc = in.read_flag("FASTUVMC");
  header.extended_mv = in.read_flag("EXTENDED_MV");
  header.dquant = in.read_bits(2, "DQUANT");
  header.vstransform = in.read_flag("VSTRANSFORM");
  if (in.read_flag("RES_TRANSTAB")) return invalid_data("VC-1 reserved RES_TRANSTAB bit is set");
  header.overlap = in.read_flag("OVERLAP");
  header.syncmarker = in.read_flag("SYNCMARKER");
  header.rangered = in.read_flag("RANGERED");
  header.maxbframes = in.read_bits(3, "MAXBFRAMES");
  header.quantizer = read_quantizer(in);
  header.finterpflag = in.read_flag("FINTERPFLAG");
  // The sprite fields take the place of RES_RTM_FLAG, which then stays false.
  if (header.sprite_mode) {
    skip_sprite_fields(in);
  } else {
    header.res_rtm_flag = in.read_flag("RES_RTM_FLAG");
  }
  // With RES_FASTTX clear, such a header needs at least 6 bytes.
  if (!header.res_fasttx) in.read_bits(16, "RES_FASTTX_PAYLOAD");
  TOVA_TRY(in.status());
  return header;
}

WmvResult<SequenceHeader> parse_advanced_sequence_header(ByteSpan payload) {
  SyntaxReader in(payload);
  const int profile = in.read_bits(2, "PROFILE");
  // Asked early, so that an empty payload is reported as truncated and not as a wrong profile.
  TOVA_TRY(in.status());
  if (profile == kComplexProfile) return unsupported("WVC1 Complex profile is unsupported");
  if (profile != kAdvancedProfile) {
    return invalid_data("WVC1 sequence header is not Advanced Profile: {}",
                        profile == kMainProfile ? "Main" : "Simple");
  }
  // This syntax has neither MAXBFRAMES nor RES_RTM_FLAG, so both get fixed values; 7 is the most
  // that the three-bit MAXBFRAMES can say.
  SequenceHeader header{.profile = Profile::Advanced, .maxbframes = 7, .res_rtm_flag = true};
  header.level = in.read_bits(3, "LEVEL");
  if (header.level > kHighestLevel) {
    return invalid_data("VC-1 Advanced reserved LEVEL {}", header.level);
  }
  if (const int format = in.read_bits(2, "COLORDIFF_FORMAT"); format != kChroma420) {
    return unsupported("VC-1 Advanced chroma format {} (only 4:2:0 is supported)", format);
  }
  in.read_bits(3, "FRMRTQ_POSTPROC");
  in.read_bits(5, "BITRTQ_POSTPROC");
  header.postprocflag = in.read_flag("POSTPROCFLAG");
  header.display_width = header.coded_width = read_coded_side(in, "MAX_CODED_WIDTH");
  header.display_height = header.coded_height = read_coded_side(in, "MAX_CODED_HEIGHT");
  header.pulldown = in.read_flag("PULLDOWN");
  header.interlace = in.read_flag("INTERLACE");
  header.tfcntrflag = in.read_flag("TFCNTRFLAG");
  header.finterpflag = in.read_flag("FINTERPFLAG");
  in.read_flag("ADV_RESERVED");
  if (in.read_flag("PSF")) {
    return unsupported("VC-1 Progressive Segmented Frame mode is unsupported");
  }
  if (in.read_flag("DISPLAY_EXT")) read_display_extension(in, header);
  if (in.read_flag("HRD_PARAM_FLAG")) header.hrd_num_leaky_buckets = read_leaky_buckets(in);
  TOVA_TRY(in.status());
  return header;
}

// `header` must be the sequence header the entry point belongs to, because its bucket count
// decides how many bits to skip: with 2 buckets, 16 bits lie before CODED_SIZE_FLAG, and a wrong
// count would garble what follows.
WmvResult<SequenceHeader> parse_entry_point(SequenceHeader header, ByteSpan payload) {
  SyntaxReader in(payload);
  header.broken_link = in.read_flag("BROKEN_LINK");
  header.closed_entry = in.read_flag("CLOSED_ENTRY");
  header.panscan_flag = in.read_flag("PANSCAN_FLAG");
  header.refdist_flag = in.read_flag("REFDIST_FLAG");
  header.loopfilter = in.read_flag("LOOPFILTER");
  header.fastuvmc = in.read_flag("FASTUVMC");
  header.extended_mv = in.read_flag("EXTENDED_MV");
  header.dquant = in.read_bits(2, "DQUANT");
  header.vstransform = in.read_flag("VSTRANSFORM");
  header.overlap = in.read_flag("OVERLAP");
  header.quantizer = read_quantizer(in);
  for (int i = 0; i < header.hrd_num_leaky_buckets; ++i) in.read_bits(8, "HRD_FULL");
  // Without the flag the former coded size holds. The display size is left alone either way.
  if (in.read_flag("CODED_SIZE_FLAG")) {
    header.coded_width = read_coded_side(in, "CODED_WIDTH");
    header.coded_height = read_coded_side(in, "CODED_HEIGHT");
  }
  // EXTENDED_DMV is present only after a set EXTENDED_MV; reading it regardless would shift the
  // range maps by a bit.
  header.extended_dmv = header.extended_mv && in.read_flag("EXTENDED_DMV");
  header.range_mapy = read_range_map(in, "RANGE_MAPY_FLAG", "RANGE_MAPY");
  header.range_mapuv = read_range_map(in, "RANGE_MAPUV_FLAG", "RANGE_MAPUV");
  TOVA_TRY(in.status());
  return header;
}

// Collects the units first and parses afterwards, so their order does not matter; of several of
// one type the last with a payload wins.
WmvResult<Wvc1Extradata> parse_wvc1_extradata(ByteSpan extradata) {
  ByteSpan sequence;
  ByteSpan entry_point;
  for (const Unit& unit : split_units(extradata)) {
    if (unit.payload.empty()) continue;
    if (unit.type == UnitType::SequenceHeader) sequence = unit.payload;
    if (unit.type == UnitType::EntryPoint) entry_point = unit.payload;
  }
  if (sequence.empty()) return invalid_data("WVC1 extradata has no VC-1 sequence header");
  if (entry_point.empty()) return invalid_data("WVC1 extradata has no VC-1 entry point");
  // Escapes must go before bits are read, or an inserted 03 would shift the fields behind it.
  const SequenceHeader header = TOVA_TRY(parse_advanced_sequence_header(unescape_ebdu(sequence)));
  const SequenceHeader entered = TOVA_TRY(parse_entry_point(header, unescape_ebdu(entry_point)));
  return Wvc1Extradata{header, entered};
}

}  // namespace tova::wmv::vc1
