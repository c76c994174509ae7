#pragma once

// What the capture session and its movie output share with a real camera's reading thread.
#include "platform/media/CaptureSession.h"
#include "platform/media/VideoCodec.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media {

// The size the sensor's pictures are stored at, as the stand-in's are.
inline constexpr int kCameraWidth = 640, kCameraHeight = 480;
inline constexpr int kCameraFramesPerSecond = 30;

// One queue writes every movie file, in the order recordings stop.
SerialQueue& movieFileQueue();

// A movie being filmed from a camera's pictures. Its writer lives on the movie queue.
struct CameraMovie {
  std::string path;  // where it is written until whole
  int rotation = 0;
  double firstSeconds = -1;  // the camera's time of its first picture (the reading thread's)
  std::atomic<int> queued{0};
  std::unique_ptr<MovieWriter> writer;  // the movie queue's
  std::string error;                    // the movie queue's
  bool anyPicture = false;              // the movie queue's
};

// A camera read on a thread of its own while its session runs. The newest picture is kept as the
// sensor stores it; scanners and a movie being filmed are handed the pictures too.
struct CameraFeed {
  std::mutex mutex;
  std::shared_ptr<const VideoFrame> latest;
  int64_t sequence = 0;
  std::vector<std::weak_ptr<MetadataOutput>> scanners;
  std::shared_ptr<CameraMovie> movie;
  CameraInput* input = nullptr;  // while open
  std::atomic<bool> stopping{false};
  std::thread thread;

  // Hands a picture to a scanner, which looks at it on its own queue.
  static void scan(MetadataOutput& scanner, const std::shared_ptr<const CameraFrame>& frame) { scanner.receive(frame); }
};

// Hands a picture to a movie being filmed (called under the feed's lock, so that none follows the
// movie's end).
void fileCameraPicture(const std::shared_ptr<CameraMovie>& movie, const std::shared_ptr<const VideoFrame>& picture,
                       double seconds);

}  // namespace media
