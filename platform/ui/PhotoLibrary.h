#pragma once

#include "platform/foundation/Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ui {

// The device's photo library, as far as the application (which holds it) writes to it: pictures
// and videos saved to the saved-photos album. Saved items are files in <home>/Media/DCIM, in the
// order saved. The person may have refused access (tests and the shell set it), which fails every
// save.
class PhotoLibrary {
 public:
  // What a failed save tells its caller, in the person's language, as the phone's library words
  // it; the cause in the system's words goes to the log. A write that failed reads as the
  // sentence's start followed by why ("照片未能保存到相册：磁盘空间不足").
  static constexpr const char* kAlbumDeniedText = "没有访问相册的权限，请在设置中允许本应用访问照片";
  static constexpr const char* kNoPictureText = "图片还没有载入，无法保存";
  static constexpr const char* kPhotoNotSavedText = "照片未能保存到相册：";
  static constexpr const char* kVideoNotSavedText = "视频未能保存到相册：";

  static PhotoLibrary& shared();
  // Waits for the writes still going.
  ~PhotoLibrary();

  // Writes picture bytes (JPEG or PNG) as a new photo. The completion comes on the main loop with
  // an empty error, or the error's description.
  void writeImageDataToSavedPhotosAlbum(const std::string& data,
                                        std::function<void(const std::string& error)> completion);
  // The asset library's writes: each answers the new asset's address ("assets-library://…") or the
  // error's description, on a thread of the library (not the main one). A video is copied.
  using AssetCompletion = std::function<void(const std::string& assetURL, const std::string& error)>;
  void writeVideoAtPathToSavedPhotosAlbum(const std::string& path, AssetCompletion completion);
  // Picture bytes without metadata.
  void writeImageDataToSavedPhotosAlbumMetadata(const std::string& data, AssetCompletion completion);
  // Asset-library writes of the application's library not yet answered.
  static int64_t pendingWrites();

  // The files saved so far (a copy: writes go on while it is read).
  std::vector<std::string> savedPhotosForTesting() const;
  void setAuthorizedForTesting(bool authorized) { authorized_ = authorized; }

 private:
  // Reserves the next file name of the album; fails when access to the album is refused.
  foundation::Result<std::string> nextFile(const char* extension);
  // Runs an asset-library write on a thread of the library.
  void startWriter(std::function<void()> write);

  mutable std::mutex mutex_;
  std::vector<std::string> saved_;
  bool authorized_ = true;
  std::atomic<int64_t> pending_{0};
  // The writers, each with whether it has ended; ended ones are joined when the next starts.
  struct Writer {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::mutex writersMutex_;
  std::vector<Writer> writers_;
};

}  // namespace ui
