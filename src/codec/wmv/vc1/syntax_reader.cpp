/*
 * Keeps the first failure and hands it out as a result, so that later ones cannot hide the cause.
 */
#include "codec/wmv/vc1/syntax_reader.h"

namespace tova::wmv::vc1 {

void SyntaxReader::fail(tl::unexpected<WmvError> error) {
  if (!error_) error_ = std::move(error.value());
}

WmvResult<> SyntaxReader::status() const {
  if (error_) return tl::unexpected(*error_);
  return {};
}

void SyntaxReader::fail_truncated(Element element) {
  // Checked here too, so that no message is built in vain.
  if (!error_) fail(invalid_data("truncated {} {}", element.codec, element.name));
}

void SyntaxReader::fail_invalid(const char* name) {
  if (!error_) fail(invalid_data("invalid WMV3 {}", name));
}

}  // namespace tova::wmv::vc1
