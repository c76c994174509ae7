#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/ItemSource.h"
#include "platform/media/MediaErrorText.h"
#include "platform/media/ffmpeg/StereoResampler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The real back end, a library of its own (libtvapp_media.so) so that a program loads the decoding
// libraries only when it first plays something with it: one worker thread per item source opens the
// address with libavformat, keeps a playback clock, decodes video into RGBA pictures in time and
// sound a little ahead for the audio output (which plays it by the same clock), and hands every
// result to the main queue as plain values. Blocking network
// calls are cut short by the interrupt callback: when the source goes, and when a call takes longer
// than its deadline (a vanished server).
namespace media {

namespace {

constexpr double kOpenTimeout = 10.0;  // seconds for opening and probing
constexpr double kReadTimeout = 8.0;   // seconds one read may block
constexpr double kStallLag = 0.3;      // the clock ran this far past the data: a stall
constexpr int kMaxFrameWidth = 1280;   // larger pictures are scaled down
// Sound is decoded this far ahead of the clock: the output fills its buffers that far ahead of
// when they are heard.
constexpr double kAudioLead = 0.5;
constexpr double kSoundPreroll = 0.2;  // seconds of sound decoded before a seek's target
// Packets read ahead and not yet decoded, at most: a file whose sound lags far behind its pictures
// (or has none for a while) is not read whole into memory.
constexpr size_t kMaxQueuedBytes = size_t(32) << 20;

double steadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// What the main thread and the worker share.
struct Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> abort{false};
  std::atomic<double> deadline{0};  // steady time a blocking call must end by; 0: none
  // Playback clock: position = anchorPos + (steadyNow - anchorTime) while running.
  double anchorPos = 0;
  double anchorTime = 0;
  bool running = false;
  double duration = -1;  // -1: unknown or live
  // Commands.
  double rate = 0;
  bool seekPending = false;
  double seekTarget = 0;
  uint64_t seekId = 0;
  bool ready = false;
  bool stalled = false;
  bool ended = false;
  double lastDataPos = 0;  // pts of the newest decoded data
  std::function<void(bool)> seekDone;
  // The newest decoded picture not yet handed to the main queue.
  std::shared_ptr<const VideoFrame> pendingFrame;
  bool framePosted = false;
  // Called by the interrupt callback while a call blocks (the worker's own thread).
  std::function<void()> whileBlocked;

  double positionLocked() const {
    double p = anchorPos + (running ? steadyNow() - anchorTime : 0);
    if (duration > 0) p = std::min(p, duration);
    return p;
  }
  void setRunningLocked(bool run) {
    anchorPos = positionLocked();
    anchorTime = steadyNow();
    running = run;
  }
  bool shouldRunLocked() const { return ready && rate != 0 && !stalled && !ended && !seekPending; }
};

// Pictures handed over earlier, taken again once nobody holds them, by the same item or the next
// one played: a fresh picture is a zero-filled allocation, and the first write to each of its pages
// faults, which together cost more than decoding and converting the picture. Three cover one
// player's picture shown, the one waiting and the one being written; the list has room for two
// players at once. Shared by every source, under its lock.
class SpareFrames {
 public:
  // Never destroyed: a source's worker may still run while the program exits.
  static SpareFrames& shared() {
    static auto* spares = new SpareFrames;
    return *spares;
  }

  std::shared_ptr<VideoFrame> take(int width, int height) {
    const size_t bytes = size_t(width) * height * 4;
    {
      std::lock_guard lock(mutex_);
      // A count of one is the list's own reference: nobody else can take it while we hold the lock.
      for (auto& spare : frames_)
        if (spare.use_count() == 1 && spare->rgba.size() == bytes) {
          // The last holder let go on another thread: what it read happens before what we write.
          std::atomic_thread_fence(std::memory_order_acquire);
          return spare;
        }
    }
    auto made = std::make_shared<VideoFrame>();
    made->rgba.resize(bytes);
    std::lock_guard lock(mutex_);
    if (frames_.size() < kFrames) {
      frames_.push_back(made);
    } else {
      for (auto& spare : frames_)
        if (spare.use_count() == 1) {
          spare = made;
          break;
        }
    }
    return made;
  }

  // When a playback ends: what nobody holds is kept only up to kKeptBytes.
  void trim() {
    std::lock_guard lock(mutex_);
    size_t total = 0;
    for (auto& spare : frames_) total += spare->rgba.size();
    std::erase_if(frames_, [&](const std::shared_ptr<VideoFrame>& spare) {
      if (total <= kKeptBytes || spare.use_count() != 1) return false;
      total -= spare->rgba.size();
      return true;
    });
  }

 private:
  static constexpr size_t kFrames = 6;
  // About one picture of the largest size made (1280×720): small pictures stay, large ones go.
  static constexpr size_t kKeptBytes = size_t(4) << 20;
  std::mutex mutex_;
  std::vector<std::shared_ptr<VideoFrame>> frames_;
};

// The converter to RGBA of the last playback that ended, taken by the next one: making one costs
// more than converting a picture, and the next video is most often of the same size and format.
class KeptConverter {
 public:
  // Never destroyed, like SpareFrames.
  static KeptConverter& shared() {
    static auto* kept = new KeptConverter;
    return *kept;
  }

  SwsContext* take() {
    std::lock_guard lock(mutex_);
    return std::exchange(sws_, nullptr);
  }
  void give(SwsContext* sws) {
    if (!sws) return;
    std::lock_guard lock(mutex_);
    sws_freeContext(std::exchange(sws_, sws));
  }

 private:
  std::mutex mutex_;
  SwsContext* sws_ = nullptr;
};

int interruptCallback(void* opaque) {
  auto* shared = static_cast<Shared*>(opaque);
  if (shared->abort.load()) return 1;
  if (shared->whileBlocked) shared->whileBlocked();
  double deadline = shared->deadline.load();
  return deadline > 0 && steadyNow() > deadline ? 1 : 0;
}

class FFmpegSource final : public ItemSource {
 public:
  FFmpegSource(std::weak_ptr<PlayerItem> item, std::string url)
      : item_(std::move(item)),
        url_(std::move(url)),
        loop_(foundation::RunLoop::main().poster()),
        shared_(std::make_shared<Shared>()) {
    // The libraries' own chatter (every segment opened) stays out of the log; errors show.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    shared_->whileBlocked = [this] { checkStall(); };
  }

  ~FFmpegSource() override {
    shared_->abort = true;
    shared_->wake.notify_all();
    if (thread_.joinable()) thread_.join();
    // A seek still under way is cancelled: its completion hears so.
    std::function<void(bool)> pending;
    {
      std::lock_guard lock(shared_->mutex);
      pending = std::move(shared_->seekDone);
    }
    if (pending) pending(false);
  }

  void start(double fromSeconds) override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->anchorPos = std::max(0.0, fromSeconds);
      shared_->anchorTime = steadyNow();
      if (fromSeconds > 0) {
        shared_->seekPending = true;
        shared_->seekTarget = fromSeconds;
      }
    }
    // What is heard of the item follows the item's clock.
    if (AudioOutput::shared().kind() != AudioOutput::Kind::None)
      sound_ = AudioOutput::shared().openStream([shared = shared_] {
        std::lock_guard lock(shared->mutex);
        return AudioStream::ClockReading{shared->running, shared->positionLocked()};
      });
    if (sound_) sound_->setVolume(volume_);
    thread_ = std::thread([this] { run(); });
  }

  void setVolume(float volume) override {
    volume_ = volume;
    if (sound_) sound_->setVolume(volume);
  }

  void setRate(double rate) override {
    std::lock_guard lock(shared_->mutex);
    shared_->rate = rate;
    shared_->setRunningLocked(shared_->shouldRunLocked());
    shared_->wake.notify_all();
  }

  void seek(double seconds, std::function<void(bool)> done) override {
    std::function<void(bool)> cancelled;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->ready && shared_->duration <= 0) {
        cancelled = std::move(done);  // a live stream does not seek
      } else {
        if (shared_->duration > 0) seconds = std::min(seconds, shared_->duration);
        cancelled = std::move(shared_->seekDone);
        shared_->seekDone = std::move(done);
        shared_->seekPending = true;
        shared_->seekTarget = seconds;
        ++shared_->seekId;
        shared_->ended = false;
        shared_->anchorPos = seconds;
        shared_->anchorTime = steadyNow();
        shared_->running = false;
      }
    }
    shared_->wake.notify_all();
    if (cancelled) cancelled(false);
  }

  double position() const override {
    std::lock_guard lock(shared_->mutex);
    return shared_->positionLocked();
  }

 private:
  // Runs a closure on the main queue unless this source has gone by then.
  void toMain(std::function<void(PlayerItem&)> fn) {
    loop_.post([item = item_, shared = shared_, fn = std::move(fn)] {
      if (shared->abort) return;
      if (auto i = item.lock()) fn(*i);
    });
  }

  // The item fails with a description and reason a person reads; `detail`, the library's own
  // words, goes to the log alone.
  void fail(const char* description, const char* reason, const std::string& detail) {
    toMain([description, reason, detail, url = url_](PlayerItem& item) {
      foundation::log::info("media: " + foundation::maskAddressSecrets(url) + ": " + detail);
      ItemFeed::failed(item, Error{"AVFoundationErrorDomain", -11800, description, reason});
    });
  }

  void setDeadline(double seconds) { shared_->deadline = seconds > 0 ? steadyNow() + seconds : 0; }

  void run() {
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) return fail(error_text::kCannotOpen, error_text::kOutOfMemory, "no memory for the format context");
    fmt->interrupt_callback.callback = interruptCallback;
    fmt->interrupt_callback.opaque = shared_.get();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", "5000000", 0);
    av_dict_set(&options, "timeout", "5000000", 0);
    setDeadline(kOpenTimeout);
    int rc = avformat_open_input(&fmt, url_.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
      if (!shared_->abort) fail(error_text::kCannotOpen, openReason(rc), "cannot be opened: " + avError(rc));
      return;  // fmt is freed on failure
    }
    rc = avformat_find_stream_info(fmt, nullptr);
    setDeadline(0);
    if (rc < 0 || shared_->abort) {
      if (!shared_->abort) fail(error_text::kCannotOpen, openReason(rc), "the streams cannot be read: " + avError(rc));
      avformat_close_input(&fmt);
      return;
    }
    play(fmt);
    avformat_close_input(&fmt);
  }

  static const char* openReason(int rc) {
    if (rc == AVERROR_HTTP_NOT_FOUND) return error_text::kNotFound;
    if (rc == AVERROR_HTTP_FORBIDDEN || rc == AVERROR_HTTP_UNAUTHORIZED) return error_text::kForbidden;
    if (rc == AVERROR(ECONNREFUSED) || rc == AVERROR(EHOSTUNREACH) || rc == AVERROR(ENETUNREACH) ||
        rc == AVERROR(ECONNRESET))
      return error_text::kCannotConnect;
    if (rc == AVERROR_EXIT || rc == AVERROR(ETIMEDOUT)) return error_text::kTimedOut;
    if (rc == AVERROR_INVALIDDATA || rc == AVERROR_DECODER_NOT_FOUND || rc == AVERROR_DEMUXER_NOT_FOUND)
      return error_text::kNotMedia;
    if (rc == AVERROR(ENOENT) || rc == AVERROR_HTTP_OTHER_4XX) return error_text::kNotFound;
    if (rc == AVERROR(ENOMEM)) return error_text::kOutOfMemory;
    return error_text::kUnreadable;
  }

  struct Decoder {
    int index = -1;
    AVCodecContext* ctx = nullptr;
    AVRational timeBase{1, 1};
    // Packets read for this stream and not yet sent to the decoder.
    std::deque<AVPacket*> queue;
    size_t queuedBytes = 0;
    bool flushSent = false;  // the end of the data was sent (after the last packet)
    bool done = false;       // the decoder gave its last frame
    ~Decoder() {
      clear();
      avcodec_free_context(&ctx);
    }
    void clear() {
      for (AVPacket* p : queue) av_packet_free(&p);
      queue.clear();
      queuedBytes = 0;
    }
    // After a seek: nothing queued, nothing in the decoder.
    void restart() {
      clear();
      if (ctx) avcodec_flush_buffers(ctx);
      flushSent = false;
      done = false;
    }
  };

  bool openDecoder(AVFormatContext* fmt, AVMediaType type, Decoder& dec) {
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(fmt, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) return false;
    AVStream* st = fmt->streams[index];
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
    dec.ctx = avcodec_alloc_context3(codec);
    if (!dec.ctx || avcodec_parameters_to_context(dec.ctx, st->codecpar) < 0 ||
        avcodec_open2(dec.ctx, codec, nullptr) < 0) {
      avcodec_free_context(&dec.ctx);
      return false;
    }
    dec.index = index;
    dec.timeBase = st->time_base;
    return true;
  }

  static std::vector<MetadataItem> readMetadata(AVFormatContext* fmt) {
    std::vector<MetadataItem> out;
    auto find = [&](std::initializer_list<const char*> keys) -> std::optional<std::string> {
      for (const char* key : keys) {
        if (auto* e = av_dict_get(fmt->metadata, key, nullptr, AV_DICT_IGNORE_SUFFIX)) return std::string(e->value);
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
          if (auto* e = av_dict_get(fmt->streams[i]->metadata, key, nullptr, 0)) return std::string(e->value);
      }
      return std::nullopt;
    };
    if (auto v = find({"artist", "album_artist"})) out.push_back({kMetadataCommonKeyArtist, *v, std::nullopt});
    if (auto v = find({"album"})) out.push_back({kMetadataCommonKeyAlbumName, *v, std::nullopt});
    if (auto v = find({"title"})) out.push_back({kMetadataCommonKeyTitle, *v, std::nullopt});
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
      AVStream* st = fmt->streams[i];
      if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.size > 0) {
        out.push_back({kMetadataCommonKeyArtwork, std::nullopt,
                       std::string(reinterpret_cast<const char*>(st->attached_pic.data), st->attached_pic.size)});
        break;
      }
    }
    return out;
  }

  // Waits until the clock reaches `pts` (or a command needs attention). False: stop waiting.
  bool waitUntil(double pts, uint64_t seekId) {
    std::unique_lock lock(shared_->mutex);
    while (!shared_->abort && shared_->seekId == seekId && !shared_->seekPending) {
      double now = shared_->positionLocked();
      if (now >= pts) return true;
      double wait = shared_->running ? std::min(0.05, pts - now) : 0.05;
      shared_->wake.wait_for(lock, std::chrono::duration<double>(wait));
    }
    return false;
  }

  // What one item's playback keeps on the worker: its decoders, the picture waiting for its time,
  // and how far the data has been read, decoded and reported.
  struct Playback {
    AVFormatContext* fmt;
    double duration = -1;  // -1: live
    bool live = false;
    double startTime = 0;
    bool liveStartKnown = true;
    Decoder video, audio;
    uint64_t seekId = 0;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* pendingPicture = av_frame_alloc();  // the next picture, waiting for its time
    bool havePending = false;
    double pendingPts = 0;
    // After a seek every picture from the key frame up to the target is due at once, and only the
    // last of them is ever seen: the due one is held here, not converted, until the next picture
    // shows it is the last (or the pictures end).
    double catchUpTo = 0;
    AVFrame* heldPicture = av_frame_alloc();
    bool haveHeld = false;
    double heldPts = 0;
    double rangeStart = 0, loadedEnd = 0, reportedEnd = -1;
    bool readEnded = false;  // the reads reached the end of the data (or failed)
    int readResult = 0;
    bool atEnd = false;   // played out: waits for a seek
    double soundEnd = 0;  // where the decoded sound ends on the item's time line

    explicit Playback(AVFormatContext* f) : fmt(f), sws(KeptConverter::shared().take()) {}
    ~Playback() {
      av_packet_free(&packet);
      av_frame_free(&frame);
      av_frame_free(&pendingPicture);
      av_frame_free(&heldPicture);
      KeptConverter::shared().give(sws);
      swr_free(&swr);
      SpareFrames::shared().trim();
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    double toSeconds(int64_t pts, AVRational tb) const { return pts * av_q2d(tb) - startTime; }
  };

  // The worker's loop. Packets are read ahead into a queue per stream, so a file that stores a
  // second of pictures before the matching second of sound still has its sound ready in time.
  // Sound is decoded up to kAudioLead ahead of the clock and handed to the audio output, which
  // plays it where the clock stands; each picture waits for its time and is then handed over.
  void play(AVFormatContext* fmt) {
    Playback p(fmt);
    p.duration = fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0 ? fmt->duration / double(AV_TIME_BASE) : -1;
    p.live = p.duration <= 0;
    p.liveStartKnown = !p.live;
    openDecoder(fmt, AVMEDIA_TYPE_VIDEO, p.video);
    openDecoder(fmt, AVMEDIA_TYPE_AUDIO, p.audio);
    if (p.video.index < 0 && p.audio.index < 0)
      return fail(error_text::kCannotOpen, error_text::kNothingToPlay, "neither picture nor sound can be decoded");
    p.startTime = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time / double(AV_TIME_BASE) : 0;
    if (p.live) p.startTime = 0;  // set from the first packet
    announceReady(p);

    while (!shared_->abort) {
      if (applyPendingSeek(p)) continue;
      if (p.atEnd) {
        std::unique_lock lock(shared_->mutex);
        if (!shared_->seekPending && !shared_->abort) shared_->wake.wait_for(lock, std::chrono::milliseconds(100));
        continue;
      }

      auto [now, running] = clockNow();
      // The picture whose time has come is handed over, unless it only leads up to a seek's target.
      if (p.havePending && p.pendingPts <= now + 0.001) {
        av_frame_unref(p.heldPicture);
        if (p.pendingPts < p.catchUpTo) {
          av_frame_move_ref(p.heldPicture, p.pendingPicture);
          p.haveHeld = true;
          p.heldPts = p.pendingPts;
        } else {
          p.haveHeld = false;
          deliverVideo(p, p.pendingPicture, p.pendingPts);
          av_frame_unref(p.pendingPicture);
        }
        p.havePending = false;
        continue;
      }
      // A later picture that is not due yet, or none at all: the held one is the seek's picture.
      if (p.haveHeld && (p.havePending || !p.video.ctx || p.video.done)) {
        deliverHeld(p);
        continue;
      }
      const bool wantSound = p.audio.ctx && !p.audio.done && p.soundEnd < now + kAudioLead;
      const bool wantPicture = p.video.ctx && !p.video.done && !p.havePending;
      if (wantSound && step(p, p.audio, false)) continue;
      if (wantPicture && step(p, p.video, true)) continue;

      const bool starving = (wantSound && p.audio.queue.empty()) || (wantPicture && p.video.queue.empty());
      if (starving && !p.readEnded && p.audio.queuedBytes + p.video.queuedBytes < kMaxQueuedBytes) {
        if (!readPacket(p)) break;
        continue;
      }

      // Nothing more to do now: a held picture is not kept back while the worker waits.
      if (p.haveHeld) {
        deliverHeld(p);
        continue;
      }
      const bool drained =
          p.readEnded && !p.havePending && (!p.video.ctx || p.video.done) && (!p.audio.ctx || p.audio.done);
      if (drained) {
        if (!playOut(p)) break;
        continue;
      }
      waitForClock(p, now, running);
    }
  }

  // Tells the item what it is (length, size, whether it seeks, its tags) and starts the clock.
  void announceReady(Playback& p) {
    ReadyInfo info;
    info.duration = p.live ? Time::indefinite() : Time::withSeconds(p.duration);
    info.seekable = !p.live;
    if (p.video.ctx) {
      info.width = p.video.ctx->width;
      info.height = p.video.ctx->height;
    }
    info.metadata = readMetadata(p.fmt);
    {
      std::lock_guard lock(shared_->mutex);
      shared_->duration = p.duration;
      shared_->ready = true;
      shared_->setRunningLocked(shared_->shouldRunLocked());
      p.seekId = shared_->seekId;
    }
    toMain([info, live = p.live](PlayerItem& item) {
      ItemFeed::ready(item, info);
      ItemFeed::buffer(item, false, true, false);
      if (!live) ItemFeed::ranges(item, {TimeRange{Time::zero(), Time::zero()}});
    });
  }

  std::pair<double, bool> clockNow() {
    std::lock_guard lock(shared_->mutex);
    return std::make_pair(shared_->positionLocked(), shared_->running);
  }

  void noteData(double pts) {
    std::lock_guard lock(shared_->mutex);
    shared_->lastDataPos = std::max(shared_->lastDataPos, pts);
    if (shared_->stalled && shared_->lastDataPos > shared_->anchorPos) {
      // Data is here again: the clock goes on.
      shared_->stalled = false;
      shared_->setRunningLocked(shared_->shouldRunLocked());
      toMain([](PlayerItem& item) { ItemFeed::buffer(item, false, true, false); });
    }
  }

  // A seek asked for since the last turn: the data is read again from the target, everything
  // decoded or queued is dropped, and the seek's completion hears whether the data could move
  // there. False when no seek is pending.
  bool applyPendingSeek(Playback& p) {
    double target = 0;
    {
      std::lock_guard lock(shared_->mutex);
      if (!shared_->seekPending) return false;
      target = shared_->seekTarget;
      p.seekId = shared_->seekId;
    }
    int64_t ts = int64_t((target + p.startTime) * AV_TIME_BASE);
    setDeadline(kReadTimeout);
    int r = !p.live ? avformat_seek_file(p.fmt, -1, INT64_MIN, ts, ts, 0) : -1;
    setDeadline(0);
    p.video.restart();
    p.audio.restart();
    av_frame_unref(p.pendingPicture);
    p.havePending = false;
    av_frame_unref(p.heldPicture);
    p.haveHeld = false;
    p.catchUpTo = target;
    swr_free(&p.swr);
    if (sound_) sound_->flush();
    p.soundEnd = target;
    p.readEnded = false;
    p.readResult = 0;
    p.atEnd = false;
    p.rangeStart = target;
    p.loadedEnd = target;
    p.reportedEnd = -1;
    std::function<void(bool)> doneSeek;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->seekId == p.seekId) {
        shared_->seekPending = false;
        shared_->lastDataPos = target;
        shared_->anchorPos = target;
        shared_->anchorTime = steadyNow();
        shared_->stalled = false;
        shared_->setRunningLocked(shared_->shouldRunLocked());
        doneSeek = std::move(shared_->seekDone);
      }
    }
    if (doneSeek) {
      bool ok = r >= 0;
      loop_.post([doneSeek, ok] { doneSeek(ok); });
    }
    return true;
  }

  void deliverVideo(Playback& p, AVFrame* f, double pts) {
    int w = f->width, h = f->height;
    if (w <= 0 || h <= 0) return;
    int outW = w, outH = h;
    if (outW > kMaxFrameWidth) {
      outH = int(std::lround(double(h) * kMaxFrameWidth / w));
      outW = kMaxFrameWidth;
    }
    p.sws = sws_getCachedContext(p.sws, w, h, AVPixelFormat(f->format), outW, outH, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
    if (!p.sws) return;
    auto out = SpareFrames::shared().take(outW, outH);
    out->width = outW;
    out->height = outH;
    out->time = pts;
    uint8_t* dst[4] = {out->rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {outW * 4, 0, 0, 0};
    sws_scale(p.sws, f->data, f->linesize, 0, h, dst, dstStride);
    // One hand-over at a time carries the newest picture: a main loop that is busy (or a shell
    // waiting for its next command) never finds a queue of pictures piled up.
    bool post = false;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->pendingFrame = std::move(out);
      post = !shared_->framePosted;
      shared_->framePosted = true;
    }
    if (post)
      toMain([shared = shared_](PlayerItem& item) {
        VideoFrameRef newest;
        {
          std::lock_guard lock(shared->mutex);
          newest = std::move(shared->pendingFrame);
          shared->framePosted = false;
        }
        if (newest) ItemFeed::frame(item, std::move(newest));
      });
  }

  void deliverHeld(Playback& p) {
    deliverVideo(p, p.heldPicture, p.heldPts);
    av_frame_unref(p.heldPicture);
    p.haveHeld = false;
  }

  // Decoded sound, converted to what the output mixes, goes to the output's stream.
  void deliverSound(Playback& p, AVFrame* f, double pts) {
    const double end = pts + double(f->nb_samples) / std::max(1, f->sample_rate);
    p.soundEnd = std::max(p.soundEnd, end);
    if (!sound_ || f->nb_samples <= 0) return;
    if (!p.swr && !(p.swr = makeStereoResampler(*f))) return;
    // What the converter still holds comes out first: the chunk starts that much earlier.
    const double held = double(swr_get_delay(p.swr, kAudioSampleRate)) / kAudioSampleRate;
    const int room = swr_get_out_samples(p.swr, f->nb_samples);
    if (room <= 0) return;
    std::vector<float> samples(size_t(room) * kAudioChannels);
    uint8_t* outData[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    const int got = swr_convert(p.swr, outData, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (got <= 0) return;
    samples.resize(size_t(got) * kAudioChannels);
    sound_->push(pts - held, std::move(samples));
  }

  // One step of a decoder: a frame out, or a packet (or the end of the data) in. False when it
  // can do nothing until more packets are read.
  bool step(Playback& p, Decoder& dec, bool isVideo) {
    if (dec.done) return false;
    AVFrame* f = isVideo ? p.pendingPicture : p.frame;
    int r = avcodec_receive_frame(dec.ctx, f);
    if (r == 0) {
      int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
      double pts;
      {
        std::lock_guard lock(shared_->mutex);
        pts = ts != AV_NOPTS_VALUE ? p.toSeconds(ts, dec.timeBase) : shared_->lastDataPos;
      }
      noteData(pts);
      if (isVideo) {
        p.havePending = true;
        p.pendingPts = pts;
      } else {
        deliverSound(p, f, pts);
        av_frame_unref(f);
      }
      return true;
    }
    if (r == AVERROR_EOF) {
      dec.done = true;
      return true;
    }
    // Otherwise the decoder wants input (or skipped a damaged frame).
    if (!dec.queue.empty()) {
      AVPacket* packet = dec.queue.front();
      dec.queue.pop_front();
      dec.queuedBytes -= size_t(std::max(0, packet->size));
      if (isVideo || !soundBeforeSeekTarget(p, dec, *packet)) avcodec_send_packet(dec.ctx, packet);
      av_packet_free(&packet);
      return true;
    }
    if (p.readEnded && !dec.flushSent) {
      dec.flushSent = true;
      avcodec_send_packet(dec.ctx, nullptr);
      return true;
    }
    if (p.readEnded) dec.done = true;  // flushed, and nothing more comes out
    return false;
  }

  // Sound that ends before a seek's target is never heard (the output plays where the clock
  // stands), so it is not decoded; the last kSoundPreroll before the target is, since a decoder
  // takes a frame or two after a flush to sound right.
  static bool soundBeforeSeekTarget(const Playback& p, const Decoder& dec, const AVPacket& packet) {
    if (packet.pts == AV_NOPTS_VALUE || packet.duration <= 0) return false;
    return p.toSeconds(packet.pts + packet.duration, dec.timeBase) < p.catchUpTo - kSoundPreroll;
  }

  // Reads one packet into its stream's queue and reports how far the data has loaded. False when
  // the source went while the read blocked.
  bool readPacket(Playback& p) {
    setDeadline(kReadTimeout);
    int r = readWatchingStall(p.fmt, p.packet);
    setDeadline(0);
    if (shared_->abort) return false;
    if (r < 0) {
      p.readEnded = true;
      p.readResult = r;
      return true;
    }
    AVPacket* packet = p.packet;
    Decoder* dec = packet->stream_index == p.video.index   ? &p.video
                   : packet->stream_index == p.audio.index ? &p.audio
                                                           : nullptr;
    if (dec) {
      AVStream* st = p.fmt->streams[packet->stream_index];
      if (!p.liveStartKnown && packet->pts != AV_NOPTS_VALUE) {
        p.startTime = packet->pts * av_q2d(st->time_base);
        p.liveStartKnown = true;
      }
      if (packet->pts != AV_NOPTS_VALUE)
        noteLoaded(p, p.toSeconds(packet->pts + std::max<int64_t>(packet->duration, 0), st->time_base));
      dec->queuedBytes += size_t(std::max(0, packet->size));
      dec->queue.push_back(av_packet_clone(packet));
    }
    av_packet_unref(packet);
    return true;
  }

  // The loaded range grows to `end`; the item hears of it each half second of data.
  void noteLoaded(Playback& p, double end) {
    p.loadedEnd = std::max(p.loadedEnd, end);
    if (p.live || p.loadedEnd - p.reportedEnd < 0.5) return;
    p.reportedEnd = p.loadedEnd;
    double s = p.rangeStart, d = std::min(p.loadedEnd, p.duration) - p.rangeStart;
    toMain([s, d](PlayerItem& item) {
      ItemFeed::ranges(item, {TimeRange{Time::withSeconds(s), Time::withSeconds(std::max(0.0, d))}});
    });
  }

  // The end of the data: plays out what was decoded, then tells how it ended. False when the
  // playback failed and the worker stops; true to go on (played to the end, or a command came).
  bool playOut(Playback& p) {
    double pos;
    {
      std::lock_guard lock(shared_->mutex);
      pos = shared_->lastDataPos;
    }
    bool complete = p.readResult == AVERROR_EOF && (p.live ? false : pos >= p.duration - 0.6);
    if (complete) {
      if (!waitUntil(p.duration, p.seekId)) return true;
      {
        std::lock_guard lock(shared_->mutex);
        shared_->ended = true;
        shared_->anchorPos = p.duration;
        shared_->setRunningLocked(false);
      }
      toMain([duration = p.duration](PlayerItem& item) {
        ItemFeed::ranges(item, {TimeRange{Time::zero(), Time::withSeconds(duration)}});
        ItemFeed::ended(item);
      });
      p.atEnd = true;
      return true;
    }
    // The sound decoded so far is heard before the failure is told.
    if (p.audio.ctx && !waitUntil(p.soundEnd, p.seekId)) return true;
    const char* reason = p.readResult == AVERROR_EXIT  ? error_text::kServerStopped
                         : p.readResult != AVERROR_EOF ? openReason(p.readResult)
                         : p.live                      ? error_text::kLiveEnded
                                                       : error_text::kDataEnded;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->setRunningLocked(false);
    }
    const std::string detail = p.readResult == AVERROR_EXIT  ? "the server stopped answering"
                               : p.readResult == AVERROR_EOF ? "the data ended at " + std::to_string(pos) + " s"
                                                             : "reading failed: " + avError(p.readResult);
    fail(error_text::kConnectionLost, reason, detail);
    return false;
  }

  // Nothing to do until the clock moves on: the next picture's time, or the time more sound is
  // wanted (or a command).
  void waitForClock(const Playback& p, double now, bool running) {
    double wait = 0.05;
    if (running) {
      if (p.havePending) wait = std::min(wait, p.pendingPts - now);
      if (p.audio.ctx && !p.audio.done) wait = std::min(wait, p.soundEnd - kAudioLead - now);
    }
    std::unique_lock lock(shared_->mutex);
    if (!shared_->seekPending && !shared_->abort)
      shared_->wake.wait_for(lock, std::chrono::duration<double>(std::max(wait, 0.002)));
  }

  // av_read_frame, noticing while it blocks that the clock has run past the data (a stall).
  int readWatchingStall(AVFormatContext* fmt, AVPacket* packet) {
    stallWatch_ = true;
    int r = av_read_frame(fmt, packet);
    stallWatch_ = false;
    return r;
  }

 public:
  // Checked from the interrupt callback's thread (the worker) while a read blocks.
  void checkStall() {
    if (!stallWatch_) return;
    std::lock_guard lock(shared_->mutex);
    if (shared_->stalled || !shared_->running) return;
    if (shared_->positionLocked() > shared_->lastDataPos + kStallLag) {
      shared_->stalled = true;
      shared_->anchorPos = shared_->lastDataPos;
      shared_->setRunningLocked(false);
      toMain([](PlayerItem& item) {
        ItemFeed::buffer(item, true, false, false);
        ItemFeed::stalled(item);
      });
    }
  }

 private:
  std::weak_ptr<PlayerItem> item_;
  std::string url_;
  // The loop the source was made on; what comes after it has ended is dropped.
  foundation::LoopPoster loop_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool stallWatch_ = false;
  std::shared_ptr<AudioStream> sound_;  // null when nothing is heard
  float volume_ = 1.0f;
};

}  // namespace

}  // namespace media

// The library's entry point, looked up by this name after loading (see FFmpegLibrary.cpp).
extern "C" media::ItemSource* tvapp_media_make_ffmpeg_source(const std::weak_ptr<media::PlayerItem>* item,
                                                             const char* url) {
  if (!item || !url) return nullptr;
  return new media::FFmpegSource(*item, url);
}
