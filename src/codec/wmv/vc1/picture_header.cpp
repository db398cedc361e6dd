/*
 * Parses the picture header in bitstream order, along one path for the Advanced profile and
 * another for Simple and Main. Fields that the stream leaves out keep their defaults. Reads cannot
 * be reordered: each takes the next bits, and later ones depend on the picture type and `pquant`
 * found before. An error does not stop the parser. It stays in the reader and is checked at the
 * end, where the header is then dropped.
 */
#include "codec/wmv/vc1/picture_header.h"

namespace tova::wmv::vc1 {
namespace {

// 1/2, 1/3, 2/3, 1/4, 3/4, the fifths, 1/6, 5/6, the sevenths and the odd eighths.
constexpr u8 kBFractions[] = {128, 85, 170, 64,  192, 51,  102, 153, 204, 43, 215,
                              37,  74, 111, 148, 185, 222, 32,  96,  160, 224};
constexpr int kBiFraction = 22;

// The value falls from 8 to 6 at index 9, where the implicit quantizer changes from uniform to
// non-uniform.
constexpr u8 kImplicitPquant[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 31};

class HeaderParser {
 public:
  HeaderParser(SyntaxReader& in, const SequenceHeader& sequence) : in_(in), sequence_(sequence) {}

  PictureHeader parse() {
    sequence_.advanced() ? parse_advanced() : parse_simple_or_main();
    return std::move(header_);
  }

 private:
  using enum PictureType;

  void parse_simple_or_main() {
    if (sequence_.finterpflag) in_.read_flag("INTERPFRM");
    in_.read_bits(2, "FRMCNT");
    header_.rangeredfrm = sequence_.rangered && in_.read_flag("RANGEREDFRM");
    constexpr PictureType kTypes[] = {P, I, B};
    // In a sequence without B pictures the limit of 1 leaves only P and I.
    header_.picture_type = kTypes[in_.read_unary(true, sequence_.maxbframes == 0 ? 1 : 2, "PTYPE")];
    // This may turn B into BI, so the tests of `is_intra()` have to follow it.
    if (header_.picture_type == B) read_bfraction();
    if (header_.is_intra()) in_.read_bits(7, "BF");
    read_quantizer();
    read_mvrange();
    if (sequence_.multires && header_.picture_type != B && in_.read_bits(2, "RESPIC") != 0) {
      in_.fail(unsupported("VC-1 reduced-resolution pictures (RESPIC)"));
    }
    if (!header_.is_intra()) {
      read_inter_fields();
    } else if (sequence_.res_x8 && in_.read_flag("X8_TYPE")) {
      in_.fail(unsupported("VC-1 X8 intra coding"));
    }
    read_coding_sets();
  }

  void parse_advanced() {
    constexpr PictureType kTypes[] = {P, B, I, BI, Skipped};
    header_.picture_type = kTypes[in_.read_unary(false, 4, "PTYPE")];
    if (sequence_.tfcntrflag) in_.read_bits(8, "TFCNTR");
    if (sequence_.pulldown) header_.rptfrm = in_.read_bits(2, "RPTFRM");
    if (sequence_.panscan_flag) {
      in_.fail(unsupported("VC-1 Advanced pan-scan picture syntax is unsupported"));
    }
    // A skipped picture does not even carry RNDCTRL, so the decoder's rounding stays as it was.
    if (header_.picture_type == Skipped) return;
    header_.rndctrl = in_.read_flag("RNDCTRL");
    if (sequence_.finterpflag) in_.read_flag("INTERPFRM");
    if (header_.picture_type == B) read_bfraction();
    read_quantizer();
    if (sequence_.postprocflag) in_.read_bits(2, "POSTPROC");
    if (header_.is_intra()) {
      header_.acpred_plane = read_plane("Advanced ACPRED");
      read_condover();
      read_coding_sets();
      // Here it comes after the coding sets. In inter pictures `read_inter_fields` reads it ahead
      // of the transform fields.
      parse_vopdquant();
    } else {
      read_mvrange();
      read_inter_fields();
      read_coding_sets();
    }
  }

  void read_bfraction() {
    // Codes 0 to 6 take three bits. After a 7 the extension adds 0 to 15: 13 reaches the last
    // fraction, 14 is invalid, and 15 gives 22, a BI picture.
    int code = in_.read_bits(3, "BFRACTION");
    if (code == 7) code += in_.read_bits(4, "BFRACTION_EXT");
    if (code < std::ssize(kBFractions)) {
      header_.bfraction = kBFractions[code];
    } else if (code == kBiFraction) {
      header_.picture_type = BI;
      header_.bfraction = 0;
    } else {
      in_.fail(invalid_data("invalid VC-1 BFRACTION"));
    }
  }

  void read_quantizer() {
    const int index = header_.pqindex = in_.read_bits(5, "PQINDEX");
    if (index == 0) in_.fail(invalid_data("VC-1 PQINDEX is zero"));
    // With the implicit quantizer, index 9 gives a `pquant` of 6, no HALFQP and a non-uniform
    // quantizer.
    header_.pquant = sequence_.quantizer == Quantizer::Implicit ? kImplicitPquant[index] : index;
    header_.halfqp = index <= 8 && in_.read_flag("HALFQP");
    switch (sequence_.quantizer) {
      case Quantizer::Implicit: header_.pquantizer = index <= 8; break;
      case Quantizer::Explicit: header_.pquantizer = in_.read_flag("PQUANTIZER"); break;
      case Quantizer::NonUniform: header_.pquantizer = false; break;
      case Quantizer::Uniform: header_.pquantizer = true; break;
    }
  }

  void read_mvrange() {
    if (sequence_.extended_mv) header_.mvrange = in_.read_unary(false, 3, "MVRANGE");
  }

  void read_condover() {
    // Above 8 there is nothing to signal, since `smooths_all_intra` then holds for any sequence
    // with overlap.
    if (!sequence_.overlap || header_.pquant > 8) return;
    header_.condover = static_cast<CondOver>(in_.read_012("CONDOVER"));
    if (header_.condover == CondOver::Flagged)
      header_.overflags_plane = read_plane("Advanced OVERFLAGS");
  }

  void read_inter_fields() {
    if (header_.picture_type == P) {
      read_p_mvmode();
      if (header_.mvmode == MvMode::MixedMv) header_.mvtypemb_plane = read_plane("MVTYPE");
    } else {
      header_.mvmode = in_.read_flag("MVMODE_B") ? MvMode::OneMv : MvMode::HalfPelBilinear;
      header_.directmb_plane = read_plane("DIRECTMB");
    }
    header_.skipmb_plane = read_plane("SKIPMB");
    header_.mvtab = in_.read_bits(2, "MVTAB");
    header_.cbptab = in_.read_bits(2, "CBPTAB");
    parse_vopdquant();
    // Without variable transforms `ttmbf` stays true and `ttfrm` stays 8x8.
    if (!sequence_.vstransform) return;
    constexpr Transform kTransforms[] = {Transform::T8x8, Transform::T8x4, Transform::T4x8,
                                         Transform::T4x4};
    header_.ttmbf = in_.read_flag("TTMBF");
    if (header_.ttmbf) header_.ttfrm = kTransforms[in_.read_bits(2, "TTFRM")];
  }

  void read_p_mvmode() {
    constexpr MvMode kModes[2][4] = {
        {MvMode::OneMv, MvMode::MixedMv, MvMode::HalfPel, MvMode::HalfPelBilinear},
        {MvMode::HalfPelBilinear, MvMode::OneMv, MvMode::HalfPel, MvMode::MixedMv}};
    constexpr int kIntensityCode = 3;
    // Code 3 announces intensity compensation, and MVMODE2 then gives the mode. A first code of 4
    // therefore means the last column, index 3. At a `pquant` of 13 that is mixed vectors, at 12
    // bilinear half samples.
    int code = in_.read_unary(true, 4, "MVMODE");
    if (code == kIntensityCode) {
      code = in_.read_unary(true, 3, "MVMODE2");
      const int lumscale = in_.read_bits(6, "LUMSCALE");
      const int lumshift = in_.read_bits(6, "LUMSHIFT");
      // LUMSHIFT is in two's complement: 40 becomes -24.
      header_.intensity = {lumscale, lumshift >= 32 ? lumshift - 64 : lumshift};
    }
    header_.mvmode = kModes[header_.pquant > 12][std::min(code, 3)];
  }

  void parse_vopdquant() {
    constexpr int kAlwaysAllEdges = 2;
    VopDquant& dq = header_.vopdquant;
    if (sequence_.dquant == 0) return;
    // With a `dquant` of 2 neither DQUANTFRM nor DQPROFILE is read, and the default profile of all
    // edges holds.
    dq.dquantfrm = sequence_.dquant == kAlwaysAllEdges || in_.read_flag("DQUANTFRM");
    if (!dq.dquantfrm) return;
    if (sequence_.dquant != kAlwaysAllEdges) {
      dq.dqprofile = static_cast<DqProfile>(in_.read_bits(2, "DQPROFILE"));
    }
    if (dq.dqprofile == DqProfile::AllMacroblocks) {
      dq.dqbilevel = in_.read_flag("DQBILEVEL");
      if (!dq.dqbilevel) {
        // No second quantizer follows, and the HALFQP read earlier is dropped, so `read_quantizer`
        // has to run before this.
        header_.halfqp = false;
        return;
      }
    } else if (dq.dqprofile != DqProfile::AllEdges) {
      dq.dqsbedge = in_.read_bits(2, "DQSBEDGE");
    }
    const int pqdiff = in_.read_bits(3, "PQDIFF");
    // A PQDIFF of 2 at a `pquant` of 10 gives 13. As 7 switches to an absolute value, the sum is
    // at most 31 + 7 = 38.
    dq.altpquant = pqdiff == 7 ? in_.read_bits(5, "ABSPQ") : header_.pquant + pqdiff + 1;
  }

  void read_coding_sets() {
    header_.transacfrm = in_.read_012("TRANSACFRM");
    if (header_.is_intra()) header_.transacfrm2 = in_.read_012("TRANSACFRM2");
    header_.transdctab = in_.read_flag("DCTAB");
  }

  Bitplane read_plane(std::string_view name) {
    auto plane = read_bitplane(in_.bits(), sequence_.grid());
    if (!plane) in_.fail(invalid_data("invalid VC-1 {} bitplane", name));
    // On failure an empty plane takes its place, so that parsing can run on to the final check.
    return std::move(plane).value_or(Bitplane{});
  }

  SyntaxReader& in_;
  const SequenceHeader& sequence_;
  PictureHeader header_;
};

}  // namespace

std::string_view name_of(PictureType type) {
  // The order must match `PictureType`, whose value is the index.
  constexpr std::string_view kNames[] = {"I", "P", "B", "BI", "Skipped"};
  return kNames[static_cast<int>(type)];
}

WmvResult<PictureHeader> parse_picture_header(SyntaxReader& in, const SequenceHeader& sequence) {
  if (sequence.interlace) {
    return unsupported(
        "VC-1 Advanced interlaced pictures are not yet supported by the native decoder");
  }
  PictureHeader header = HeaderParser(in, sequence).parse();
  TOVA_TRY(in.status());
  return header;
}

}  // namespace tova::wmv::vc1
