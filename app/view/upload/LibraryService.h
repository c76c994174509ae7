#pragma once

#include <functional>
#include <memory>
#include <string>

namespace foundation {
class LoopPoster;
}
namespace ui {
class Image;
}

// Saves videos and pictures into the device's saved-photos album. The album answers on a thread
// of its own; the blocks given are called on the main queue, and a block not given is not called.
class LibraryService {
 public:
  using SuccessBlock = std::function<void(const std::string& assetURL)>;
  using FailureBlock = std::function<void(const std::string& error)>;

  static LibraryService& sharedInstance();

  void saveVideoWithVideoPath(const std::string& path, SuccessBlock saveSuccessBlock, FailureBlock saveFaieldBlock);
  // The picture as a JPEG at quality 1.0, without metadata.
  void saveImageWithVideoPath(const std::shared_ptr<ui::Image>& image, SuccessBlock saveSuccessBlock,
                              FailureBlock saveFaieldBlock);

 private:
  friend class AppServices;
  LibraryService() = default;
  // Posts the answer through the poster of the loop that asked, which may have ended by then.
  static void answer(const foundation::LoopPoster& poster, const std::string& assetURL, const std::string& error,
                     SuccessBlock success, FailureBlock failure);
};
