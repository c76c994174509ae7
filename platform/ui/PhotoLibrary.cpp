#include "platform/ui/PhotoLibrary.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <fstream>

namespace ui {

PhotoLibrary& PhotoLibrary::shared() {
  static PhotoLibrary library;
  return library;
}

void PhotoLibrary::reset() {
  saved_.clear();
  authorized_ = true;
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(const std::string& data,
                                                    std::function<void(const std::string&)> completion) {
  std::string error;
  if (!authorized_) {
    error = "The user has denied the application access to their media.";
  } else if (data.empty()) {
    error = "The image data could not be saved: there is no picture.";
  } else {
    std::string folder = foundation::paths::home() + "/Media/DCIM";
    foundation::paths::createDirectories(folder);
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%04zu.JPG", saved_.size() + 1);
    std::string path = folder + name;
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (out.good())
      saved_.push_back(path);
    else
      error = "The photo could not be written.";
  }
  foundation::RunLoop::main().post([completion = std::move(completion), error] {
    if (completion) completion(error);
  });
}

}  // namespace ui
