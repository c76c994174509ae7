// The edition's pictures of ConfigService: the data layer knows the bundle and its files, the
// screen side makes the pictures.
#include "lib/DataCenter/ConfigService.h"

#include "platform/ui/Image.h"

ui::ImageRef ConfigService::getCurrentBundleImage(const std::string& name) const {
  return ui::Image::named(getCurrentBundleImageName(name));
}

ui::ImageRef ConfigService::getCurrentBundleFileImage(const std::string& name) const {
  // A file that is there but cannot be read gives way to the next one.
  for (const auto& path : getCurrentBundleFileImagePaths(name))
    if (auto image = ui::Image::withContentsOfFile(path)) return image;
  return nullptr;
}
