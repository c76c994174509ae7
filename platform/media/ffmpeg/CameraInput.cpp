// The camera's side of the media library: any input libavformat opens (a V4L2 device through
// libavdevice, a file, a libavfilter source) read by the same demux, decode and scale steps, so
// that what the tests film travels the road /dev/video0 does.
#include "platform/media/ffmpeg/CameraInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace media {

namespace camera_input {

std::string errorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// One input opened by open() and then read by repeated next() calls on a single thread. Pictures
// leave at width_ × height_ whatever size the source has. stop_ is the one member that another
// thread may touch.
class FFmpegCameraInput final : public CameraInput {
 public:
  FFmpegCameraInput(int width, int height) : width_(width), height_(height) {}
  // Also runs after open() has failed halfway; the FFmpeg free functions accept pointers that are
  // still null.
  ~FFmpegCameraInput() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    if (format_) avformat_close_input(&format_);
  }

  std::string open(const std::string& input) {
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    std::string url = input;
    const AVInputFormat* kind = nullptr;
    AVDictionary* options = nullptr;
    if (input.starts_with("lavfi:")) {
      // Drops the six characters of "lavfi:", so "lavfi:testsrc2=rate=30" is opened as the filter
      // graph "testsrc2=rate=30".
      url = input.substr(6);
      kind = av_find_input_format("lavfi");
    } else if (input.starts_with("/dev/video")) {
      kind = av_find_input_format("v4l2");
      live_ = true;
      av_dict_set(&options, "video_size", (std::to_string(width_) + "x" + std::to_string(height_)).c_str(), 0);
      av_dict_set(&options, "framerate", "30", 0);
    } else {
      // A file stands for a camera: it is shown at its own rate, not as fast as it decodes.
      paced_ = true;
    }
    if (input.starts_with("lavfi:")) paced_ = true;
    // The context is made by hand so that the interrupt callback is already in place while
    // avformat_open_input() blocks.
    format_ = avformat_alloc_context();
    if (!format_) return "out of memory";
    format_->interrupt_callback.callback = &FFmpegCameraInput::interrupted;
    format_->interrupt_callback.opaque = this;
    int rc = avformat_open_input(&format_, url.c_str(), kind, &options);
    av_dict_free(&options);
    // A failed avformat_open_input() frees the context it was given and nulls the pointer, so the
    // second try needs a new context with the callback set again. It passes no options, which
    // leaves size and rate to the device.
    if (rc < 0 && live_) {
      // A camera that has no 640 × 480 at 30 pictures a second is taken at its own size and scaled.
      format_ = avformat_alloc_context();
      format_->interrupt_callback.callback = &FFmpegCameraInput::interrupted;
      format_->interrupt_callback.opaque = this;
      rc = avformat_open_input(&format_, url.c_str(), kind, nullptr);
    }
    if (rc < 0) return "cannot open the camera " + input + ": " + errorText(rc);
    rc = avformat_find_stream_info(format_, nullptr);
    if (rc < 0) return "cannot read the camera " + input + ": " + errorText(rc);
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return "the camera " + input + " gives no pictures";
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_) return "out of memory";
    avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar);
    rc = avcodec_open2(decoder_, codec, nullptr);
    if (rc < 0) return "cannot decode the camera " + input + ": " + errorText(rc);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return "out of memory";
    return {};
  }

  // Asks the decoder for a picture first and reads another packet only when it answers EAGAIN,
  // since one packet may yield no picture or several. Stop, end of input and failure all return
  // false; only a plain end leaves `error` empty.
  bool next(std::vector<uint8_t>& rgba, double& seconds, std::string& error) override {
    error.clear();
    for (;;) {
      if (stop_) {
        error = "the camera was stopped";
        return false;
      }
      int rc = avcodec_receive_frame(decoder_, frame_);
      if (rc == 0) {
        if (!toRgba(rgba)) continue;
        seconds = timeOf(frame_);
        if (paced_ && !waitUntil(seconds)) {
          error = "the camera was stopped";
          return false;
        }
        return true;
      }
      if (rc == AVERROR_EOF) return false;
      if (rc != AVERROR(EAGAIN)) {
        error = "the camera's pictures cannot be decoded: " + errorText(rc);
        return false;
      }
      rc = av_read_frame(format_, packet_);
      if (rc == AVERROR_EOF) {
        // A null packet starts draining: the loop goes on to collect the pictures the decoder
        // still holds, until it answers AVERROR_EOF.
        avcodec_send_packet(decoder_, nullptr);
        continue;
      }
      if (rc < 0) {
        // An interrupted read also comes back as an error code, so stop_ is looked at to tell a
        // requested stop from a lost device.
        error = stop_ ? "the camera was stopped" : "the camera went away: " + errorText(rc);
        return false;
      }
      // Packets of other streams, such as sound, are dropped. Each packet is unreferenced before
      // the next read fills packet_ again.
      if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
      av_packet_unref(packet_);
    }
  }

  void interrupt() override { stop_ = true; }

 private:
  // FFmpeg calls this during blocking operations; a nonzero answer makes it give up, which is how
  // interrupt() ends a waiting read.
  static int interrupted(void* self) { return static_cast<FFmpegCameraInput*>(self)->stop_.load() ? 1 : 0; }

  double timeOf(const AVFrame* frame) {
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const double t = ts == AV_NOPTS_VALUE ? 0 : static_cast<double>(ts) * av_q2d(format_->streams[stream_]->time_base);
    // The first picture's time becomes zero. With a time base of 1/1000, stamps 5000 and 5040 give
    // 0 and 0.04 seconds. A stamp earlier than the first is held at 0.
    if (!first_) first_ = t;
    return std::max(0.0, t - *first_);
  }

  // Waits, a little at a time so that a stop is heard, until a picture's time has come.
  bool waitUntil(double seconds) {
    const auto now = std::chrono::steady_clock::now();
    // The clock is anchored at the first paced picture, which is therefore due at once. Later ones
    // are due relative to that anchor rather than to the previous picture, so small delays do not
    // add up, and a late picture is returned without waiting.
    if (!startedAt_)
      startedAt_ =
          now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    const auto due = *startedAt_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < due) {
      if (stop_) return false;
      // Sleeps for the time left or 10 ms, whichever is shorter, so stop_ is tested again soon
      // after interrupt().
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(due - std::chrono::steady_clock::now(),
                                                                                std::chrono::milliseconds(10)));
    }
    return !stop_;
  }

  bool toRgba(std::vector<uint8_t>& out) {
    if (frame_->width <= 0 || frame_->height <= 0) return false;
    // The scaler is reused while the frame's size and pixel format stay the same and rebuilt when
    // either changes, so a source may switch in mid-stream.
    sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format), width_,
                                height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    out.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    uint8_t* dst[1] = {out.data()};
    // Four bytes a pixel without padding: at 640 × 480 a row is 2560 bytes and the picture
    // 1,228,800.
    int stride[1] = {width_ * 4};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, stride);
    return true;
  }

  int width_, height_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  int stream_ = -1;
  bool live_ = false, paced_ = false;
  std::optional<double> first_;
  std::optional<std::chrono::steady_clock::time_point> startedAt_;
  // Atomic because interrupt() sets it while the reading thread polls it. It is never cleared, so
  // a stopped input stays stopped.
  std::atomic<bool> stop_{false};
};

}  // namespace camera_input

std::unique_ptr<CameraInput> openCameraInput(const std::string& input, int width, int height, std::string& error) {
  // The scaler and the buffer size in toRgba() rely on both sides being positive.
  if (width <= 0 || height <= 0) {
    error = "bad picture size";
    return nullptr;
  }
  auto camera = std::make_unique<camera_input::FFmpegCameraInput>(width, height);
  error = camera->open(input);
  // Returning here destroys the camera, which releases whatever open() had acquired.
  if (!error.empty()) return nullptr;
  return camera;
}

}  // namespace media
