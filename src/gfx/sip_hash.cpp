/*
 * Hashes a byte run by mixing a length word, then each whole eight-byte word, then a last word
 * with the remainder, into four words of state that are folded together at the end.
 */
#include "gfx/sip_hash.h"

#include <bit>
#include <cstring>

namespace tova {
namespace {

struct SipState {
  void round() {
    v0 += v1;
    v2 += v3;
    v1 = std::rotl(v1, 13) ^ v0;
    v3 = std::rotl(v3, 16) ^ v2;
    v0 = std::rotl(v0, 32) + v3;
    v2 += v1;
    v1 = std::rotl(v1, 17) ^ v2;
    v3 = std::rotl(v3, 21) ^ v0;
    v2 = std::rotl(v2, 32);
  }

  void absorb(u64 word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }

  u64 v0 = 0x736F6D6570736575;
  u64 v1 = 0x646F72616E646F6D;
  u64 v2 = 0x6C7967656E657261;
  u64 v3 = 0x7465646279746573;
};

}  // namespace

u64 sip_hash(ByteSpan bytes) {
  SipState state;
  state.absorb(bytes.size());
  // The top byte counts the length prefix too: 10 bytes give 18. The tail has at most 7 bytes, so
  // it never reaches it.
  u64 last = (bytes.size() + sizeof(u64)) << 56;
  for (u64 word = 0; bytes.size() >= sizeof word; bytes = bytes.subspan(sizeof word)) {
    std::memcpy(&word, bytes.data(), sizeof word);
    state.absorb(word);
  }
  for (size_t i = 0; i < bytes.size(); ++i) last |= u64{bytes[i]} << 8 * i;
  state.absorb(last);
  state.v2 ^= 0xFF;
  for (int i = 0; i < 3; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace tova
