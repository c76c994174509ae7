/*
 * Writes a video or picture to the saved-photos album and brings the album's answer back to the
 * main loop. Both save methods pass their blocks along with a loop poster into the album's
 * callback, and `answer` posts one task that calls either the success or the failure block.
 */
#include "view/upload/LibraryService.h"

#include "view/common/ScreenServices.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhotoLibrary.h"

LibraryService& LibraryService::sharedInstance() { return ScreenServices::current().library(); }

void LibraryService::answer(const foundation::LoopPoster& poster, const std::string& assetURL, const std::string& error,
                            SuccessBlock success, FailureBlock failure) {
  // With neither block there is nobody to tell, so no task is posted.
  if (!success && !failure) return;
  // The strings are copied into the task, because the references may be gone when the loop runs
  // it.
  poster.post([assetURL, error, success = std::move(success), failure = std::move(failure)] {
    // The error text alone decides the outcome: a non-empty one means failure, even if an asset
    // address came with it.
    if (!error.empty()) {
      if (failure) failure(error);
    } else if (success) {
      success(assetURL);
    }
  });
}

void LibraryService::saveVideoWithVideoPath(const std::string& path, SuccessBlock saveSuccessBlock,
                                            FailureBlock saveFaieldBlock) {
  ui::PhotoLibrary::shared().writeVideoAtPathToSavedPhotosAlbum(
      path, [poster = foundation::RunLoop::main().poster(), success = std::move(saveSuccessBlock),
             failure = std::move(saveFaieldBlock)](const std::string& assetURL, const std::string& error) {
        answer(poster, assetURL, error, success, failure);
      });
}

void LibraryService::saveImageWithVideoPath(const std::shared_ptr<ui::Image>& image, SuccessBlock saveSuccessBlock,
                                            FailureBlock saveFaieldBlock) {
  // A null image becomes empty data and is still handed to the album, so the outcome arrives
  // through the same callback.
  const std::string data = image ? image->jpegData(1.0) : std::string();
  ui::PhotoLibrary::shared().writeImageDataToSavedPhotosAlbumMetadata(
      data, [poster = foundation::RunLoop::main().poster(), success = std::move(saveSuccessBlock),
             failure = std::move(saveFaieldBlock)](const std::string& assetURL, const std::string& error) {
        answer(poster, assetURL, error, success, failure);
      });
}
