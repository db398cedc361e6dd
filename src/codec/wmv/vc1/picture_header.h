// The header of one progressive VC-1 picture. The fields carry the names of SMPTE 421M.
#pragma once

#include "codec/wmv/vc1/bitplane.h"
#include "codec/wmv/vc1/sequence_header.h"

namespace tova::wmv::vc1 {

enum class PictureType : u8 { I, P, B, BI, Skipped };

std::string_view name_of(PictureType type);

enum class MvMode : u8 { HalfPelBilinear, OneMv, HalfPel, MixedMv };

// A block's transform, and which halves have coefficients where the code tells.
enum class Transform : u8 { T8x8, Bottom8x4, Top8x4, T8x4, Right4x8, Left4x8, T4x8, T4x4 };

enum class DqProfile : u8 { AllEdges, DoubleEdges, SingleEdge, AllMacroblocks };
enum class CondOver : u8 { None, All, Flagged };

struct VopDquant {
  bool dquantfrm = false;
  bool dqbilevel = false;
  DqProfile dqprofile = DqProfile::AllEdges;
  int dqsbedge = 0;
  int altpquant = 0;  // 0 to 38
};

struct IntensityCompensation {
  int lumscale = 32;
  int lumshift = 0;  // six bits, signed
};

struct PictureHeader {
  PictureType picture_type = PictureType::Skipped;
  int rptfrm = 0;
  bool rangeredfrm = false;
  std::optional<bool> rndctrl;  // only the Advanced profile sends it
  int bfraction = 128;          // out of 256

  int pqindex = 1;
  int pquant = 1;
  bool halfqp = false;
  bool pquantizer = true;  // uniform; a non-uniform quantizer leaves a dead zone round 0
  VopDquant vopdquant;

  MvMode mvmode = MvMode::OneMv;  // MVMODE2 where there is one
  std::optional<IntensityCompensation> intensity;
  int mvrange = 0;
  int mvtab = 0;
  int cbptab = 0;

  bool ttmbf = true;
  Transform ttfrm = Transform::T8x8;
  int transacfrm = 0;
  int transacfrm2 = 0;
  bool transdctab = false;
  CondOver condover = CondOver::None;

  Bitplane acpred_plane;
  Bitplane overflags_plane;
  Bitplane mvtypemb_plane;
  Bitplane directmb_plane;
  Bitplane skipmb_plane;

  bool is_intra() const {
    return picture_type == PictureType::I || picture_type == PictureType::BI;
  }
  bool is_anchor() const {
    return picture_type != PictureType::B && picture_type != PictureType::BI;
  }
  bool quarter_pel() const { return mvmode == MvMode::OneMv || mvmode == MvMode::MixedMv; }
};

// Leaves `in` at the first macroblock.
WmvResult<PictureHeader> parse_picture_header(SyntaxReader& in, const SequenceHeader& sequence);

}  // namespace tova::wmv::vc1
