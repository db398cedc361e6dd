// Menus are built by asking for one picture again and again: every option's background, every row
// of a list. Remembering the last one decoded makes those share their pixels.
#pragma once

#include "assets/asset_resolver.h"

namespace tova {

class DecodeMemo {
 public:
  // `decode_image_resource`, unless the file's content is that of the last call.
  Result<DecodedImage> decode(Asset asset, const AssetResolver& resolver) {
    if (source_.empty() || asset.bytes != source_) {
      image_ = TOVA_TRY(decode_image_resource(asset, resolver));
      source_ = std::move(asset.bytes);
    }
    return image_;
  }

 private:
  Bytes source_;
  DecodedImage image_;
};

}  // namespace tova
