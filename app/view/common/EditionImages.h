#pragma once

#include "lib/DataCenter/ConfigService.h"
#include "platform/ui/Image.h"

#include <string>

// The edition's pictures. ConfigService knows the edition bundle and which of its files a name
// stands for; the pictures are made here, on the screen side, because the data layer draws nothing.
namespace EditionImages {

// The cached named image "<bundle>.bundle/<name>".
ui::ImageRef getCurrentBundleImage(const std::string& name,
                                   const ConfigService& config = ConfigService::sharedInstance());
// An uncached image from a file of the edition bundle, "@2x"/"@3x" by screen class, falling back to
// the plain name; null when neither file can be read.
ui::ImageRef getCurrentBundleFileImage(const std::string& name,
                                       const ConfigService& config = ConfigService::sharedInstance());

}  // namespace EditionImages
