/*
 * Saves pictures and videos as numbered files in the album folder and tells the caller how it
 * went. Each save reserves a name in saved_, writes the file, and takes the name out again if the
 * write fails. The plain picture save writes on the calling thread and answers on the main loop;
 * the two asset saves write and answer on a thread of their own. mutex_ guards saved_,
 * writersMutex_ guards the list of threads, and pending_ counts asset saves until their completion
 * has returned.
 */
#include "platform/ui/PhotoLibrary.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/SystemErrorText.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace ui {

namespace {

// Writes the bytes to the file; the error number of the step that failed, or 0.
int writeWhole(const std::string& path, const std::string& bytes) {
  // Zero means success to the callers, so a failure that left errno at 0 is returned as EIO.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return errno != 0 ? errno : EIO;
  int failed = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    failed = errno != 0 ? errno : EIO;
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first. An
  // earlier error is kept, as it is nearer the cause.
  if (std::fclose(file) != 0 && failed == 0) failed = errno != 0 ? errno : EIO;
  // A half-written picture must not stay in the album folder.
  if (failed != 0) std::remove(path.c_str());
  return failed;
}

// The sentence for a write that failed with the error number, logged with the system's words.
std::string writeFailure(const char* sentence, const std::string& path, int errorNumber, const std::string& cause) {
  foundation::log::error("photo library: " + path + " cannot be written: " + cause);
  return std::string(sentence) + foundation::systemErrorText(errorNumber);
}

// The address the asset library gives a saved item: its number and its kind.
std::string albumAssetURL(const std::string& file, const char* extension) {
  // The id is the file name without its extension: IMG_0007.JPG gives IMG_0007. The extension
  // itself appears twice, in the path and as ext.
  const std::string stem = std::filesystem::path(file).stem().string();
  return "assets-library://asset/asset." + std::string(extension) + "?id=" + stem + "&ext=" + extension;
}

}  // namespace

PhotoLibrary& PhotoLibrary::shared() { return foundation::ServiceHost::current().service<PhotoLibrary>(); }

PhotoLibrary::~PhotoLibrary() {
  std::vector<Writer> writers;
  {
    std::lock_guard lock(writersMutex_);
    writers.swap(writers_);
  }
  // The threads use this object's members, so they must end before those go. Destroying a
  // std::thread that is still joinable would also end the program.
  for (auto& writer : writers) writer.thread.join();
}

// Starts one thread per write and clears away the threads that have finished, so the list does not
// grow with every save.
void PhotoLibrary::startWriter(std::function<void()> write) {
  std::vector<Writer> ended;
  {
    std::lock_guard lock(writersMutex_);
    for (auto it = writers_.begin(); it != writers_.end();) {
      if (it->ended->load()) {
        ended.push_back(std::move(*it));
        it = writers_.erase(it);
      } else {
        ++it;
      }
    }
    // The flag is shared, not kept inside the Writer, because Writers move when the vector grows
    // or is erased from. It is set after write() returns, so a completion that starts another save
    // does not find its own thread among the ended ones and try to join itself.
    auto done = std::make_shared<std::atomic<bool>>(false);
    writers_.push_back(Writer{std::thread([write = std::move(write), done] {
                                write();
                                *done = true;
                              }),
                              done});
  }
  // Joined after the lock is released, so other callers do not wait on it.
  for (auto& writer : ended) writer.thread.join();
}

std::vector<std::string> PhotoLibrary::savedPhotosForTesting() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

int64_t PhotoLibrary::pendingWrites() { return shared().pending_.load(); }

// Reserves a name without creating the file. With four entries in saved_, a JPG gets IMG_0005.JPG.
// A caller whose write fails must erase the entry again.
foundation::Result<std::string> PhotoLibrary::nextFile(const char* extension) {
  if (!authorized_) return foundation::Error{kAlbumDeniedText};
  std::string folder = foundation::paths::home() + "/Media/DCIM";
  // A folder that cannot be made fails the write that follows, which says why.
  (void)foundation::paths::createDirectories(folder);
  std::lock_guard lock(mutex_);
  char name[32];
  std::snprintf(name, sizeof name, "/IMG_%04zu.%s", saved_.size() + 1, extension);
  // The name is taken at once, so that two writes at the same time never share one.
  saved_.push_back(folder + name);
  return saved_.back();
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbum(const std::string& data,
                                                    std::function<void(const std::string&)> completion) {
  std::string error;
  // Refused access outranks missing data: without permission even empty data goes on to
  // nextFile(), whose error names the refusal.
  if (data.empty() && authorized_) {
    error = kNoPictureText;
  } else {
    auto reserved = nextFile("JPG");
    error = reserved.error();
    if (reserved) {
      const std::string& path = *reserved;
      if (int failed = writeWhole(path, data); failed != 0) {
        error = writeFailure(kPhotoNotSavedText, path, failed, std::generic_category().message(failed));
        std::lock_guard lock(mutex_);
        std::erase(saved_, path);
      }
    }
  }
  // Success and failure both answer through the loop, so the completion does not run inside this
  // call.
  foundation::RunLoop::main().post([completion = std::move(completion), error] {
    if (completion) completion(error);
  });
}

void PhotoLibrary::writeVideoAtPathToSavedPhotosAlbum(const std::string& path, AssetCompletion completion) {
  // Reserved on the caller's thread, so saved_ follows the order of the calls, not the order in
  // which the copies finish.
  auto reserved = nextFile("MP4");
  std::string error = reserved.error();
  std::string target = reserved.valueOr({});
  ++pending_;
  // A refused save also goes through a thread, which keeps the promise that answers come on the
  // library's threads.
  startWriter([this, path, target, error, completion = std::move(completion)]() mutable {
    if (error.empty()) {
      std::error_code ec;
      std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) {
        error = writeFailure(kVideoNotSavedText, target, ec.value(), "copying " + path + ": " + ec.message());
        // This reuses ec, so the error text has to be built before it.
        std::filesystem::remove(target, ec);
        std::lock_guard lock(mutex_);
        std::erase(saved_, target);
      }
    }
    if (completion) completion(error.empty() ? albumAssetURL(target, "MP4") : std::string(), error);
    // Counted down after the completion, so a pending count of zero means the answers have been
    // given too.
    --pending_;
  });
}

void PhotoLibrary::writeImageDataToSavedPhotosAlbumMetadata(const std::string& data, AssetCompletion completion) {
  std::string error, target;
  if (!data.empty() || !authorized_) {
    auto reserved = nextFile("JPG");
    error = reserved.error();
    target = reserved.valueOr({});
  }
  // Both are empty only when nextFile() was skipped, that is, for empty data with access allowed.
  if (error.empty() && target.empty()) error = kNoPictureText;
  ++pending_;
  // data is captured by copy because the caller's string may be gone before the thread reads it.
  startWriter([this, data, target, error, completion = std::move(completion)]() mutable {
    if (error.empty()) {
      if (int failed = writeWhole(target, data); failed != 0) {
        error = writeFailure(kPhotoNotSavedText, target, failed, std::generic_category().message(failed));
        std::lock_guard lock(mutex_);
        std::erase(saved_, target);
      }
    }
    if (completion) completion(error.empty() ? albumAssetURL(target, "JPG") : std::string(), error);
    --pending_;
  });
}

}  // namespace ui
