// A binary file written by hand, field by field, with names on the words that a test will damage.
#pragma once

#include <map>
#include <string_view>

#include "base/byte_io.h"

namespace tova::test {

class MarkedFile : public ByteWriter {
 public:
  // Names the word that comes next.
  MarkedFile& mark(std::string_view name) {
    marks_[name] = size();
    return *this;
  }

  void words(auto... values) { (word(values), ...); }
  void octets(auto... values) { (write<u8>(values), ...); }
  void blob(std::string_view text) { write<u32>(static_cast<u32>(text.size())).append(text); }
  void padded(std::string_view text, size_t width) { append(text).zeros(width - text.size()); }

  // The file with one named word changed.
  Bytes with(std::string_view name, u32 value) const {
    Bytes file = bytes();
    store_le(&file[marks_.at(name)], value);
    return file;
  }

 private:
  void word(float value) { write<float>(value); }
  void word(std::integral auto value) { write<u32>(static_cast<u32>(value)); }

  std::map<std::string_view, size_t> marks_;
};

}  // namespace tova::test
