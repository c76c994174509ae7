#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoCodec.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace media {

namespace {

constexpr int kStoredWidth = 640, kStoredHeight = 480;

// One queue writes every movie file, in the order recordings stop.
SerialQueue& movieQueue() {
  static SerialQueue queue("movie-file-output");
  return queue;
}

}  // namespace

MovieFileOutput::MovieFileOutput() : connection_(std::make_shared<CaptureConnection>()) {}

std::shared_ptr<CaptureConnection> MovieFileOutput::connectionWithMediaType(MediaType type) const {
  return type == MediaType::Video ? connection_ : nullptr;
}

double MovieFileOutput::recordedDuration() const {
  return recording_ ? foundation::Clock::current().monotonic() - started_ : 0;
}

void MovieFileOutput::startRecordingToOutputFileURL(const std::string& url,
                                                    std::weak_ptr<FileOutputRecordingDelegate> delegate) {
  if (recording_) stopRecording();
  url_ = url;
  delegate_ = std::move(delegate);
  auto session = session_.lock();
  if (!session || !session->isRunning() || !session->videoDevice()) {
    // Nothing to record from: the platform answers at once that the file was not written.
    ++pending_;
    std::weak_ptr<MovieFileOutput> weak = weak_from_this();
    foundation::RunLoop::main().post([weak, url] {
      if (auto self = weak.lock()) self->finish(url, "Cannot Record: the capture session is not running with a camera");
    });
    return;
  }
  started_ = foundation::Clock::current().monotonic();
  firstFrame_ = Camera::shared().frameNumberAt(started_);
  recording_ = true;
  std::weak_ptr<MovieFileOutput> weak = weak_from_this();
  foundation::RunLoop::main().post([weak, url] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate_.lock()) delegate->captureOutputDidStartRecordingToOutputFileAtURL(*self, url);
  });
}

void MovieFileOutput::stopRecording() {
  if (!recording_) return;
  recording_ = false;
  const double seconds = std::max(0.0, foundation::Clock::current().monotonic() - started_);
  auto session = session_.lock();
  PatternMovie movie;
  movie.path = pathOfFileURL(url_);
  movie.firstFrame = firstFrame_;
  movie.frameCount = static_cast<int64_t>(std::llround(seconds * movie.framesPerSecond));
  movie.width = kStoredWidth;
  movie.height = kStoredHeight;
  movie.rotation = rotationForOrientation(connection_->videoOrientation());
  movie.withSound = session && session->audioDevice();
  ++pending_;
  std::weak_ptr<MovieFileOutput> weak = weak_from_this();
  movieQueue().async([weak, movie, url = url_] {
    // Written beside its name and renamed once whole, so that nobody reads half a file.
    PatternMovie partial = movie;
    partial.path = movie.path + ".part";
    std::string error;
    if (VideoCodec* codec = videoCodec())
      error = codec->writePatternMovie(partial);
    else
      error = "the media encoding library cannot be loaded";
    if (error.empty()) {
      std::error_code ec;
      std::filesystem::rename(partial.path, movie.path, ec);
      if (ec) error = "cannot write " + movie.path + ": " + ec.message();
    }
    if (!error.empty()) {
      std::remove(partial.path.c_str());
      foundation::log::error("the movie file output could not write " + movie.path + ": " + error);
    }
    foundation::RunLoop::postToMain([weak, url, error] {
      if (auto self = weak.lock()) self->finish(url, error);
    });
  });
}

void MovieFileOutput::finish(const std::string& url, const std::string& error) {
  --pending_;
  if (auto delegate = delegate_.lock()) delegate->captureOutputDidFinishRecordingToOutputFileAtURL(*this, url, error);
}

}  // namespace media
