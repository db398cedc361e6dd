// A portable save of any version with something in every section, laid out by hand, and the
// snapshot that it stands for. It shares no code with the reader and the writer, so it holds them
// to the layout that players' files have.
#pragma once

#include "save/save_snapshot.h"
#include "support/marked_file.h"

namespace tova::test {

struct SampleSave {
  explicit SampleSave(u32 version);

  MarkedFile file;
  SaveSnapshot save;
};

}  // namespace tova::test
