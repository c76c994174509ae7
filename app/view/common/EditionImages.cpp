#include "view/common/EditionImages.h"

namespace EditionImages {

ui::ImageRef getCurrentBundleImage(const std::string& name, const ConfigService& config) {
  return ui::Image::named(config.getCurrentBundleImageName(name));
}

ui::ImageRef getCurrentBundleFileImage(const std::string& name, const ConfigService& config) {
  // A file that is there but cannot be read gives way to the next one.
  for (const auto& path : config.getCurrentBundleFileImagePaths(name))
    if (auto image = ui::Image::withContentsOfFile(path)) return image;
  return nullptr;
}

}  // namespace EditionImages
