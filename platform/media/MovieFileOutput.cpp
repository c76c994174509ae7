/*
 * Films to a movie file, either from a real camera's pictures or as a pattern movie made after the
 * stop from the first frame number and the elapsed time. Starting and stopping only set state and
 * queue work; the encoding runs on one serial queue, whose order puts the closing of a movie after
 * its pictures. Each movie is written to a ".part" file, renamed when whole and removed on
 * failure. The outcome returns to the main loop, where finish tells the delegate. The jobs hold
 * the output weakly, so a movie is still completed when the output has gone, but nobody is told.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CameraFeed.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoCodec.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace media {

namespace {

constexpr int kStoredWidth = kCameraWidth, kStoredHeight = kCameraHeight;
// Pictures waiting for the encoder beyond this are dropped: a busy machine films fewer pictures a
// second rather than holding a growing heap of them.
constexpr int kMostQueuedPictures = 15;

SerialQueue& movieQueue() { return movieFileQueue(); }

// The movie queue's: the writer is made with the first picture.
std::string writeCameraPicture(CameraMovie& movie, const VideoFrame& picture, int64_t index) {
  // The first error sticks: later pictures are skipped, and finishCameraMovie reports that error.
  if (!movie.error.empty()) return movie.error;
  if (!movie.writer) {
    VideoCodec* codec = videoCodec();
    if (!codec) return movie.error = "the media encoding library cannot be loaded";
    movie.writer =
        codec->startMovie(movie.path, kStoredWidth, kStoredHeight, kCameraFramesPerSecond, movie.rotation, movie.error);
    if (!movie.writer) return movie.error;
  }
  movie.error = movie.writer->addPicture(picture.rgba.data(), index);
  movie.anyPicture = movie.anyPicture || movie.error.empty();
  return movie.error;
}

}  // namespace

// One queue for all outputs, made at first use. Being serial, it lets the jobs use a movie's
// writer, error and anyPicture without a lock.
SerialQueue& movieFileQueue() {
  static SerialQueue queue("movie-file-output");
  return queue;
}

// Places a picture by its time since the first one, not by counting, so dropped pictures leave
// gaps and the rest keep their time. At 30 pictures a second, one that comes 0.5 s after the first
// would get index 15.
void fileCameraPicture(const std::shared_ptr<CameraMovie>& movie, const std::shared_ptr<const VideoFrame>& picture,
                       double seconds) {
  // A negative value means no picture has come yet. It is set before the queue check, so even a
  // dropped first picture fixes the movie's zero.
  if (movie->firstSeconds < 0) movie->firstSeconds = seconds;
  if (movie->queued.load() >= kMostQueuedPictures) return;
  const auto index = static_cast<int64_t>(std::llround((seconds - movie->firstSeconds) * kCameraFramesPerSecond));
  ++movie->queued;
  movieQueue().async([movie, picture, index] {
    writeCameraPicture(*movie, *picture, index);
    // Counted down only after the encoding, so the limit includes the picture being written.
    --movie->queued;
  });
}

MovieFileOutput::MovieFileOutput() : connection_(std::make_shared<CaptureConnection>()) {}

std::shared_ptr<CaptureConnection> MovieFileOutput::connectionWithMediaType(MediaType type) const {
  return type == MediaType::Video ? connection_ : nullptr;
}

double MovieFileOutput::recordedDuration() const {
  return recording_ ? foundation::Clock::current().monotonic() - started_ : 0;
}

void MovieFileOutput::startRecordingToOutputFileURL(const std::string& url,
                                                    std::weak_ptr<FileOutputRecordingDelegate> delegate) {
  // Stopped while url_ still names the earlier file, since stopRecording takes its path from
  // there.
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
  recording_ = true;
  if (session->feed_) {
    // A real camera: its pictures are filmed from the next one on.
    movie_ = std::make_shared<CameraMovie>();
    movie_->path = pathOfFileURL(url) + ".part";
    // Its pictures are upright as they come (a desktop camera, not a phone's turned sensor).
    movie_->rotation = 0;
    // From here the feed shares the movie with this output; the lock keeps the handover apart from
    // other users of the feed.
    std::lock_guard lock(session->feed_->mutex);
    session->feed_->movie = movie_;
  } else {
    // Nothing is filmed meanwhile: this number and the length known at the stop are enough to make
    // the movie afterwards.
    firstFrame_ = Camera::shared().frameNumberAt(started_);
  }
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
  // Never below zero, so the frame count made from it cannot be negative.
  const double seconds = std::max(0.0, foundation::Clock::current().monotonic() - started_);
  auto session = session_.lock();
  // A camera movie already has its pictures on the queue and needs only closing; the rest of this
  // method makes a pattern movie.
  if (movie_) {
    finishCameraMovie(session);
    return;
  }
  PatternMovie movie;
  movie.path = pathOfFileURL(url_);
  movie.firstFrame = firstFrame_;
  // The length in whole frames: 2.5 s at 30 frames a second would be 75.
  movie.frameCount = static_cast<int64_t>(std::llround(seconds * movie.framesPerSecond));
  movie.width = kStoredWidth;
  movie.height = kStoredHeight;
  movie.rotation = rotationForOrientation(connection_->videoOrientation());
  movie.withSound = session && session->audioDevice();
  ++pending_;
  std::weak_ptr<MovieFileOutput> weak = weak_from_this();
  // The job gets copies of the settings and the address, so a new recording can start and change
  // the members while this one is being written.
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
      // Also reached when the rename failed, so no partial file is left under the ".part" name.
      std::remove(partial.path.c_str());
      foundation::log::error("the movie file output could not write " + movie.path + ": " + error);
    }
    foundation::RunLoop::postToMain([weak, url, error] {
      if (auto self = weak.lock()) self->finish(url, error);
    });
  });
}

// Takes the movie off the feed first and queues the closing job after that, so the job runs behind
// the pictures already queued. Moving movie_ out leaves the output ready for another recording.
void MovieFileOutput::finishCameraMovie(const std::shared_ptr<CaptureSession>& session) {
  auto movie = std::move(movie_);
  std::shared_ptr<const VideoFrame> latest;
  if (session && session->feed_) {
    std::lock_guard lock(session->feed_->mutex);
    // Only if it is still this movie: the feed may hold another one by now, which must go on
    // filming.
    if (session->feed_->movie == movie) session->feed_->movie.reset();
    // Read under the same lock, for a movie that was stopped before it got a picture.
    latest = session->feed_->latest;
  }
  ++pending_;
  std::weak_ptr<MovieFileOutput> weak = weak_from_this();
  const std::string path = pathOfFileURL(url_);
  // After every picture handed to the queue: nothing comes after the end.
  movieQueue().async([weak, movie, latest, path, url = url_] {
    // Stopped before the camera's next picture: the movie holds the one on show, as a camera's does.
    if (!movie->anyPicture && movie->error.empty()) {
      // Index 0 makes it the movie's first picture; this call also makes the writer.
      if (latest)
        writeCameraPicture(*movie, *latest, 0);
      else
        movie->error = "the camera gave no picture";
    }
    std::string error = movie->error;
    // The writer is finished only when no picture failed; otherwise it is just let go and the
    // partial file is removed below.
    if (error.empty() && movie->writer) error = movie->writer->finish();
    movie->writer.reset();
    if (error.empty()) {
      std::error_code ec;
      std::filesystem::rename(movie->path, path, ec);
      if (ec) error = "cannot write " + path + ": " + ec.message();
    }
    if (!error.empty()) {
      std::remove(movie->path.c_str());
      foundation::log::error("the movie file output could not write " + path + ": " + error);
    }
    foundation::RunLoop::postToMain([weak, url, error] {
      if (auto self = weak.lock()) self->finish(url, error);
    });
  });
}

// Runs on the main loop, once for each rise of pending_ as long as the output lives. An empty
// error means the file is in place under its final name.
void MovieFileOutput::finish(const std::string& url, const std::string& error) {
  --pending_;
  if (auto delegate = delegate_.lock()) delegate->captureOutputDidFinishRecordingToOutputFileAtURL(*this, url, error);
}

}  // namespace media
