// The portable save: a snapshot as bytes. It is the payload of slot files and the whole of history
// checkpoints. Versions 1 to 17 are read. Whatever is written can be read back.
#pragma once

#include "base/byte_io.h"
#include "base/result.h"
#include "save/save_snapshot.h"

namespace tova {

inline constexpr std::string_view kPortableSaveMagic = "TOVARSAV";

inline bool is_portable_save(ByteSpan bytes) {
  return as_chars(bytes).starts_with(kPortableSaveMagic);
}

// Bytes after the last field are ignored.
Result<SaveSnapshot> read_portable_save(ByteSpan bytes);

// Whether `read_portable_save` failed only as the bytes ended before its last field: more of them
// may hold the rest.
bool ends_early(const Error& error);

// Gives `prefix` and then the save. Memories, names and the scene's lists are cut to what the
// format has room for; anything else that does not fit is an error. Only tests ask for an older
// version.
Result<Bytes> write_portable_save(SaveSnapshot snapshot, ByteSpan prefix = {},
                                  u32 version = kSaveVersion);

}  // namespace tova
