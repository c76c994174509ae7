/*
 * Writes, joins, probes and decodes movies and sounds with the libav libraries, behind the
 * VideoCodec interface. Output is the writing half and has to be driven in order: open, addVideo
 * or addAudio, start, the writes, then finish. Input is the reading half: it decodes one stream of
 * a file, and PictureReader and readSound turn its frames into RGB24 pictures and mono floats. The
 * codec's methods connect the two halves, with `join` laying pieces of several files on one time
 * line. Errors travel as strings, where empty means success, and an Output that did not finish
 * well removes its file when destroyed.
 */
#include "platform/media/CameraPattern.h"
#include "platform/media/VideoCodec.h"
#include "platform/media/ffmpeg/CameraInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

// The FFmpeg side of VideoCodec. Each call owns every libav object it makes, so calls on several
// threads at once share nothing.
namespace media {

namespace {

constexpr double kToneFrequency = 440;
// A fraction of full scale; a sine at this peak has a root mean square of about 0.141, the measure
// `loudness` reports.
constexpr double kToneLevel = 0.2;
// Seconds. Times such as k / fps and the bounds of pieces can differ in their last bits, and this
// keeps a picture starting exactly at `t` from counting as later than `t`.
constexpr double kTimeSlack = 1e-6;

std::string avText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Folds any angle into 0, 90, 180 or 270, rounding down to the quarter turn: -90 gives 270, 450
// gives 90 and 100 gives 90.
int normalRotation(int degrees) { return ((degrees % 360) + 360) % 360 / 90 * 90; }

// The size of a picture `w` × `h` once turned clockwise by `degrees`.
void turnedSize(int w, int h, int degrees, int& outW, int& outH) {
  const bool sideways = normalRotation(degrees) == 90 || normalRotation(degrees) == 270;
  outW = sideways ? h : w;
  outH = sideways ? w : h;
}

// The part `cw` × `ch` at (`cx`, `cy`) of a picture `w` × `h` (`channels` bytes a pixel, rows
// without padding) turned clockwise by a multiple of 90 degrees, into `dst` (rows without padding);
// the part is given in the turned picture. Only the part kept is turned, row by row of the result,
// into a buffer the caller keeps from picture to picture: a whole picture turned pixel by pixel into
// a new buffer was most of the time a recording took to join.
void turnInto(const uint8_t* src, int w, int h, int channels, int degrees, int cx, int cy, int cw, int ch,
              std::vector<uint8_t>& dst) {
  degrees = normalRotation(degrees);
  const auto c = static_cast<ptrdiff_t>(channels), width = static_cast<ptrdiff_t>(w);
  // Resizing keeps the capacity, so a buffer reused for pictures of the same size is allocated
  // once.
  dst.resize(static_cast<size_t>(cw) * static_cast<size_t>(ch) * static_cast<size_t>(channels));
  uint8_t* out = dst.data();
  for (int uy = cy; uy < cy + ch; ++uy) {
    // Where the row starts in the source, and how far apart its pixels lie there.
    ptrdiff_t start = 0, step = c;
    if (degrees == 0) start = (uy * width + cx) * c;
    // Along a row of the result the source is walked by columns. For a 3 × 2 picture turned by 90,
    // the first row starts at pixel (2 - 1 - 0) * 3 + 0 = 3, the bottom left one, and steps by -3
    // to pixel 0, the top left one.
    if (degrees == 90) start = ((h - 1 - cx) * width + uy) * c, step = -width * c;
    if (degrees == 180) start = ((h - 1 - uy) * width + (w - 1 - cx)) * c, step = -c;
    // The same walk the other way: in a 3 × 2 picture the first row starts at pixel 2, the top
    // right one, and steps by +3 to pixel 5 below it.
    if (degrees == 270) start = (cx * width + (w - 1 - uy)) * c, step = width * c;
    // An unturned row lies in one run in the source, so it is copied at once instead of byte by
    // byte.
    if (degrees == 0) {
      std::copy_n(src + start, cw * c, out);
      out += cw * c;
      continue;
    }
    const uint8_t* in = src + start;
    for (int i = 0; i < cw; ++i, in += step)
      for (ptrdiff_t k = 0; k < c; ++k) *out++ = in[k];
  }
}

// --- Writing -------------------------------------------------------------------------------------

// One output file: a muxer with a video encoder, a sound encoder, or both. Sound is handed over as
// mono float samples and converted to what the encoder takes.
class Output {
 public:
  // The file handle is closed before the context that holds it is freed, since freeing the context
  // does not close it, and before the file is removed. Removal is skipped only after a `finish`
  // without error.
  ~Output() {
    avcodec_free_context(&venc_);
    avcodec_free_context(&aenc_);
    av_frame_free(&vframe_);
    av_frame_free(&aframe_);
    swr_free(&swr_);
    sws_freeContext(sws_);
    if (fmt_) {
      if (fmt_->pb) avio_closep(&fmt_->pb);
      avformat_free_context(fmt_);
    }
    if (!finished_ && !path_.empty()) std::remove(path_.c_str());
  }

  std::string open(const std::string& path, const char* format) {
    path_ = path;
    // A null `format` lets the library choose the muxer from the ending of the path.
    int rc = avformat_alloc_output_context2(&fmt_, nullptr, format, path.c_str());
    if (rc < 0 || !fmt_) return "no muxer for " + path + ": " + avText(rc);
    return {};
  }

  std::string addVideo(int width, int height, int fps, int64_t bitRate, const char* x264Preset) {
    // libx264 is present only in some builds of the library; the built-in MPEG-4 encoder stands in
    // for it.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return "no video encoder";
    vst_ = avformat_new_stream(fmt_, nullptr);
    venc_ = avcodec_alloc_context3(codec);
    if (!vst_ || !venc_) return "out of memory";
    venc_->width = width;
    venc_->height = height;
    // One tick is one picture, so a picture's index serves directly as its timestamp.
    venc_->time_base = AVRational{1, fps};
    venc_->framerate = AVRational{fps, 1};
    venc_->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame at least once a second, which bounds how far a reader must decode after a seek.
    venc_->gop_size = fps;
    // Without B-frames, packets leave the encoder in the order the pictures are shown.
    venc_->max_b_frames = 0;
    venc_->bit_rate = bitRate;
    // Such containers keep the codec's headers once for the whole file rather than in the packets.
    // The encoder has to know before it is opened.
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) venc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    // These options belong to libx264 alone, so the fallback encoder is opened without them.
    if (std::string(codec->name) == "libx264") {
      av_dict_set(&opts, "preset", x264Preset, 0);
      av_dict_set(&opts, "x264-params", "log-level=error", 0);
    }
    int rc = avcodec_open2(venc_, codec, &opts);
    av_dict_free(&opts);
    if (rc < 0) return std::string("the video encoder refused its settings: ") + avText(rc);
    avcodec_parameters_from_context(vst_->codecpar, venc_);
    // Only a wish: the muxer may pick another time base when the header is written, which is why
    // `encode` rescales every packet.
    vst_->time_base = venc_->time_base;
    vst_->avg_frame_rate = AVRational{fps, 1};
    vframe_ = av_frame_alloc();
    vframe_->format = venc_->pix_fmt;
    vframe_->width = width;
    vframe_->height = height;
    if (av_frame_get_buffer(vframe_, 0) < 0) return "out of memory";
    return {};
  }

  std::string addAudio(const AVCodec* codec, int sampleRate, int channels, int64_t bitRate) {
    if (!codec) return "no sound encoder";
    ast_ = avformat_new_stream(fmt_, nullptr);
    aenc_ = avcodec_alloc_context3(codec);
    if (!ast_ || !aenc_) return "out of memory";
    aenc_->sample_rate = sampleRate;
    av_channel_layout_default(&aenc_->ch_layout, channels);
    // Starts with the encoder's first listed format and moves to planar float if that is in the
    // list too; an encoder without a list is given planar float.
    aenc_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    for (auto* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
      if (*f == AV_SAMPLE_FMT_FLTP) aenc_->sample_fmt = *f;
    if (bitRate > 0) aenc_->bit_rate = bitRate;
    aenc_->time_base = AVRational{1, sampleRate};
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) aenc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(aenc_, codec, nullptr);
    if (rc < 0) return std::string("the sound encoder refused its settings: ") + avText(rc);
    avcodec_parameters_from_context(ast_->codecpar, aenc_);
    ast_->time_base = aenc_->time_base;
    // Zero means that the encoder takes frames of any length, as PCM encoders do; 1024 is then
    // used as the chunk size.
    frameSize_ = aenc_->frame_size > 0 ? aenc_->frame_size : 1024;
    aframe_ = av_frame_alloc();
    aframe_->format = aenc_->sample_fmt;
    av_channel_layout_copy(&aframe_->ch_layout, &aenc_->ch_layout);
    aframe_->sample_rate = sampleRate;
    aframe_->nb_samples = frameSize_;
    if (av_frame_get_buffer(aframe_, 0) < 0) return "out of memory";
    // The rate is the same on both sides, so the converter changes just the sample format and the
    // channel count, copying the mono sound to the encoder's channels.
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&swr_, &aenc_->ch_layout, aenc_->sample_fmt, sampleRate, &mono, AV_SAMPLE_FMT_FLT,
                            sampleRate, 0, nullptr) < 0 ||
        swr_init(swr_) < 0)
      return "no sound converter";
    return {};
  }

  // Opens the file and writes the header, so all streams must have been added before. The rotation
  // is stored as a display matrix and the pixels stay as they are; it has to be attached before
  // the header goes out.
  std::string start(bool fastStart, int rotation) {
    if (vst_ && normalRotation(rotation) != 0) {
      auto* matrix =
          reinterpret_cast<int32_t*>(av_stream_new_side_data(vst_, AV_PKT_DATA_DISPLAYMATRIX, sizeof(int32_t) * 9));
      // This call takes a clockwise angle while `av_display_rotation_get` answers a
      // counterclockwise one, hence the sign change in `streamRotation`.
      if (matrix) av_display_rotation_set(matrix, normalRotation(rotation));
    }
    int rc = avio_open(&fmt_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return "cannot write " + path_ + ": " + avText(rc);
    AVDictionary* opts = nullptr;
    // Makes the muxer move the index to the front when the trailer is written, so that playback
    // can begin before the whole file has arrived.
    if (fastStart) av_dict_set(&opts, "movflags", "+faststart", 0);
    rc = avformat_write_header(fmt_, &opts);
    av_dict_free(&opts);
    if (rc < 0) return "cannot write " + path_ + ": " + avText(rc);
    return {};
  }

  // An upright or stored picture, RGB24 (or `format`), `w` × `h`, scaled to the frame.
  std::string writePicture(const uint8_t* rgb, int stride, int w, int h, int64_t index,
                           AVPixelFormat format = AV_PIX_FMT_RGB24) {
    // The converter is rebuilt only when the size or format of the source changes, as it can
    // between the pieces of a join.
    sws_ = sws_getCachedContext(sws_, w, h, format, venc_->width, venc_->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
    if (!sws_) return "no picture converter";
    // The encoder may still hold a reference to the last picture's buffer; in that case the frame
    // gets a new one rather than having it overwritten.
    if (av_frame_make_writable(vframe_) < 0) return "out of memory";
    if (stride <= 0 || h <= 0) return "no picture";
    // The converter's vector readers take bytes past a row's end, which after the last row are
    // past the caller's buffer: a crash wherever that buffer ends on a page (the camera's pictures
    // are whole pages). It reads a copy with room after it.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
    // At least one whole row: a stride of 3840 gets 3840 bytes of room, while a stride of 30 gets
    // the library's padding size.
    const size_t room = std::max<size_t>(static_cast<size_t>(stride), AV_INPUT_BUFFER_PADDING_SIZE);
    padded_.resize(bytes + room);
    // Reads stride × h bytes, so the caller's buffer must include the padding of its last row too.
    std::copy_n(rgb, bytes, padded_.begin());
    std::fill(padded_.begin() + static_cast<std::ptrdiff_t>(bytes), padded_.end(), uint8_t(0));
    const uint8_t* src[1] = {padded_.data()};
    int strides[1] = {stride};
    sws_scale(sws_, src, strides, 0, h, vframe_->data, vframe_->linesize);
    vframe_->pts = index;
    return encode(venc_, vst_, vframe_);
  }

  std::string writeBlack(int64_t index) {
    if (av_frame_make_writable(vframe_) < 0) return "out of memory";
    // In video range luma 16 is black, and 128 in both colour planes below is neutral; zeros
    // everywhere would show as green.
    for (int y = 0; y < venc_->height; ++y) std::fill_n(vframe_->data[0] + y * vframe_->linesize[0], venc_->width, 16);
    // The colour planes have half the size, rounded up, so that an odd width of 5 still has its 3
    // colour samples filled.
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < (venc_->height + 1) / 2; ++y)
        std::fill_n(vframe_->data[p] + y * vframe_->linesize[p], (venc_->width + 1) / 2, 128);
    vframe_->pts = index;
    return encode(venc_, vst_, vframe_);
  }

  // Encodes the samples of `pcm` up to `end` (sample index), whole frames only unless `last`.
  std::string writeSound(const std::vector<float>& pcm, int64_t end, bool last) {
    // Callers work out `end` from the picture count, which can pass the end of the sound.
    end = std::min<int64_t>(end, static_cast<int64_t>(pcm.size()));
    // With frames of 1024 and `end` at 1470, one frame is written and 446 samples wait for the
    // next call. If `last` is set, they go out at once as a short frame.
    while (soundDone_ + frameSize_ <= end || (last && soundDone_ < end)) {
      const int n = static_cast<int>(std::min<int64_t>(frameSize_, end - soundDone_));
      if (av_frame_make_writable(aframe_) < 0) return "out of memory";
      const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(&pcm[static_cast<size_t>(soundDone_)])};
      int got = swr_convert(swr_, aframe_->data, frameSize_, in, n);
      if (got < 0) return "the sound could not be converted";
      aframe_->nb_samples = got;
      // The sound encoder's time base is one sample, so the position in `pcm` is the timestamp.
      aframe_->pts = soundDone_;
      soundDone_ += n;
      if (got > 0)
        if (auto error = encode(aenc_, ast_, aframe_); !error.empty()) return error;
      // Restores the full length after a short frame: `av_frame_make_writable` sizes a replacement
      // buffer by this count, and the next conversion may fill `frameSize_` samples.
      aframe_->nb_samples = frameSize_;
    }
    return {};
  }

  // Needs a successful `start`. Both encoders are drained before the trailer, because the index it
  // completes must cover their last packets.
  std::string finish() {
    std::string error;
    if (venc_) error = encode(venc_, vst_, nullptr);
    if (aenc_ && error.empty()) error = encode(aenc_, ast_, nullptr);
    if (error.empty()) {
      int rc = av_write_trailer(fmt_);
      if (rc < 0) error = "cannot finish " + path_ + ": " + avText(rc);
    }
    if (fmt_->pb) {
      // Buffered write errors, such as a full disk, can surface here without any earlier call
      // having reported them.
      if (fmt_->pb->error < 0 && error.empty()) error = "cannot write " + path_ + ": " + avText(fmt_->pb->error);
      avio_closep(&fmt_->pb);
    }
    // From here on the destructor leaves the file in place; after an error it removes it.
    finished_ = error.empty();
    return error;
  }

  bool hasVideo() const { return venc_ != nullptr; }

 private:
  // Hands over one frame and writes every packet that is ready; one frame may yield none or
  // several. A null frame starts draining, and the loop then runs until the encoder reports its
  // end instead of asking for more input.
  std::string encode(AVCodecContext* enc, AVStream* st, AVFrame* frame) {
    int rc = avcodec_send_frame(enc, frame);
    if (rc < 0 && rc != AVERROR_EOF) return "the encoder failed: " + avText(rc);
    AVPacket* pkt = av_packet_alloc();
    std::string error;
    for (;;) {
      rc = avcodec_receive_packet(enc, pkt);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
      if (rc < 0) {
        error = "the encoder failed: " + avText(rc);
        break;
      }
      // From encoder ticks to the muxer's: at 30 pictures a second and a stream time base of
      // 1/15360, picture 1 becomes 512.
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      // Takes over the packet's data and leaves the packet blank, so it can be filled again in the
      // next round.
      rc = av_interleaved_write_frame(fmt_, pkt);
      if (rc < 0) {
        error = "cannot write " + path_ + ": " + avText(rc);
        break;
      }
    }
    av_packet_free(&pkt);
    return error;
  }

  std::string path_;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* venc_ = nullptr;
  AVCodecContext* aenc_ = nullptr;
  // Both streams belong to `fmt_` and are freed with it, so the destructor does not touch them.
  AVStream* vst_ = nullptr;
  AVStream* ast_ = nullptr;
  AVFrame* vframe_ = nullptr;
  AVFrame* aframe_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> padded_;  // writePicture's copy of the picture, kept between pictures
  SwrContext* swr_ = nullptr;
  int frameSize_ = 1024;
  // Samples of the sound already handed over: both the place to read on from and the next frame's
  // timestamp.
  int64_t soundDone_ = 0;
  bool finished_ = false;
};

// --- Reading -------------------------------------------------------------------------------------

int streamRotation(const AVStream* st) {
  // The clockwise turn that shows the stream upright. A missing, short or unusable matrix counts
  // as no turn.
  size_t size = 0;
  const uint8_t* data = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!data || size < sizeof(int32_t) * 9) return 0;
  const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(data));
  if (std::isnan(angle)) return 0;
  // A movie written with rotation 90 reads back as -90 here, and the negation restores 90.
  return normalRotation(static_cast<int>(std::lround(-angle)));
}

// Decodes one stream of a file from start to end. `stream`, `decoder` and `next` may be used only
// after `open` succeeded; whatever a failed `open` had made is left to the destructor.
class Input {
 public:
  ~Input() {
    avcodec_free_context(&dec_);
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
    if (fmt_) avformat_close_input(&fmt_);
  }

  std::string open(const std::string& path, AVMediaType type) {
    int rc = avformat_open_input(&fmt_, path.c_str(), nullptr, nullptr);
    if (rc < 0) return "cannot open " + path + ": " + avText(rc);
    rc = avformat_find_stream_info(fmt_, nullptr);
    if (rc < 0) return "cannot read " + path + ": " + avText(rc);
    const AVCodec* codec = nullptr;
    // Lets the library choose the most fitting stream of the type and finds its decoder in the
    // same step.
    index_ = av_find_best_stream(fmt_, type, -1, -1, &codec, 0);
    if (index_ < 0 || !codec) return path + " has no " + (type == AVMEDIA_TYPE_VIDEO ? "video" : "sound") + " track";
    dec_ = avcodec_alloc_context3(codec);
    if (!dec_) return "out of memory";
    avcodec_parameters_to_context(dec_, fmt_->streams[index_]->codecpar);
    rc = avcodec_open2(dec_, codec, nullptr);
    if (rc < 0) return "cannot decode " + path + ": " + avText(rc);
    frame_ = av_frame_alloc();
    pkt_ = av_packet_alloc();
    return {};
  }

  AVStream* stream() const { return fmt_->streams[index_]; }
  AVCodecContext* decoder() const { return dec_; }

  // The next decoded frame (owned by the reader until the next call), or null at the end.
  AVFrame* next() {
    // The decoder is asked first and fed only when it reports EAGAIN, since one packet may hold
    // several frames, or a frame may need several packets.
    for (;;) {
      int rc = avcodec_receive_frame(dec_, frame_);
      if (rc == 0) return frame_;
      // A decoding error ends the reading just as the end of the stream does; callers cannot tell
      // the two apart.
      if (rc == AVERROR_EOF || (rc != AVERROR(EAGAIN))) return nullptr;
      if (draining_) return nullptr;
      rc = av_read_frame(fmt_, pkt_);
      if (rc < 0) {
        // The file is used up, or failed to read, but the decoder may still hold delayed frames.
        // The null packet releases them, and the flag keeps the file from being read again.
        draining_ = true;
        avcodec_send_packet(dec_, nullptr);
        continue;
      }
      // Packets of other streams are dropped. A packet the decoder refuses is skipped, and reading
      // goes on with the next.
      if (pkt_->stream_index == index_) avcodec_send_packet(dec_, pkt_);
      av_packet_unref(pkt_);
    }
  }

  // Seconds since the stream's own start: with a time base of 1/15360, a start of 512 and a
  // timestamp of 1024, the answer is 512 / 15360, about 0.033. A frame without any timestamp
  // counts as 0.
  double seconds(const AVFrame* frame) const {
    int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (ts == AV_NOPTS_VALUE) return 0;
    double start = stream()->start_time != AV_NOPTS_VALUE ? static_cast<double>(stream()->start_time) : 0;
    return (static_cast<double>(ts) - start) * av_q2d(stream()->time_base);
  }

 private:
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* dec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* pkt_ = nullptr;
  int index_ = -1;
  bool draining_ = false;
};

// Reads a movie's pictures forwards and answers the one on show at a time, as RGB24.
class PictureReader {
 public:
  std::string open(const std::string& path) {
    // The state kept by `at` is not reset here, so a reader serves one movie.
    input_ = std::make_unique<Input>();
    auto error = input_->open(path, AVMEDIA_TYPE_VIDEO);
    if (!error.empty()) return error;
    rotation_ = streamRotation(input_->stream());
    return {};
  }
  int rotation() const { return rotation_; }

  // The picture starting last at or before `t`; the first one when `t` is before it.
  const std::vector<uint8_t>* at(double t, int& w, int& h, double& time) {
    // Keeps the picture on show and one read ahead. With pictures at 0, 0.04 and 0.08, asking for
    // 0.05 moves on to 0.04 and holds 0.08 back; asking for 0.06 then decodes nothing. There is no
    // way back: an earlier `t` gets the current picture. The pointer returned is good until the
    // next call.
    while (!ended_) {
      if (!nextValid_) {
        AVFrame* f = input_->next();
        if (!f) {
          // Past the end the last picture stays on show, and later calls answer it without
          // decoding.
          ended_ = true;
          break;
        }
        if (!toRgb(f, next_)) continue;
        nextW_ = f->width, nextH_ = f->height, nextTime_ = input_->seconds(f);
        nextValid_ = true;
      }
      // Without a current picture the first one is taken whatever its time, so there is something
      // to show before it starts.
      if (curValid_ && nextTime_ > t + kTimeSlack) break;
      // Swapping rather than copying hands the old picture's buffer on to the next conversion.
      std::swap(cur_, next_);
      curW_ = nextW_, curH_ = nextH_, curTime_ = nextTime_;
      curValid_ = true;
      nextValid_ = false;
      // Only the first picture can be later than `t` at this point; stopping here avoids decoding
      // another one ahead.
      if (curTime_ > t + kTimeSlack) break;
    }
    if (!curValid_) return nullptr;
    w = curW_, h = curH_, time = curTime_;
    return &cur_;
  }

  ~PictureReader() { sws_freeContext(sws_); }

 private:
  bool toRgb(const AVFrame* f, std::vector<uint8_t>& out) {
    if (f->width <= 0 || f->height <= 0) return false;
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    // Rows are packed without padding, as `turnInto` expects them.
    out.resize(static_cast<size_t>(f->width) * f->height * 3);
    uint8_t* dst[1] = {out.data()};
    int stride[1] = {f->width * 3};
    sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, stride);
    return true;
  }

  std::unique_ptr<Input> input_;
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> cur_, next_;
  int curW_ = 0, curH_ = 0, nextW_ = 0, nextH_ = 0;
  double curTime_ = 0, nextTime_ = 0;
  bool curValid_ = false, nextValid_ = false, ended_ = false;
  int rotation_ = 0;
};

// The whole sound of a file as mono float samples at the rate.
std::string readSound(const std::string& path, int sampleRate, std::vector<float>& out) {
  Input input;
  auto error = input.open(path, AVMEDIA_TYPE_AUDIO);
  if (!error.empty()) return error;
  AVCodecContext* dec = input.decoder();
  SwrContext* swr = nullptr;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  AVChannelLayout inLayout;
  // A decoder that names no channels is taken as mono.
  if (dec->ch_layout.nb_channels > 0)
    av_channel_layout_copy(&inLayout, &dec->ch_layout);
  else
    av_channel_layout_default(&inLayout, 1);
  if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, sampleRate, &inLayout, dec->sample_fmt, dec->sample_rate, 0,
                          nullptr) < 0 ||
      swr_init(swr) < 0) {
    av_channel_layout_uninit(&inLayout);
    swr_free(&swr);
    return "no sound converter for " + path;
  }
  av_channel_layout_uninit(&inLayout);
  std::vector<float> chunk;
  while (AVFrame* f = input.next()) {
    const int room = swr_get_out_samples(swr, f->nb_samples);
    if (room <= 0) continue;
    chunk.resize(static_cast<size_t>(room));
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
    int got = swr_convert(swr, dst, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (got > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  // Changing the rate leaves some samples inside the converter; they are drawn out in chunks until
  // it has no more.
  for (;;) {
    chunk.resize(4096);
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
    int got = swr_convert(swr, dst, 4096, nullptr, 0);
    if (got <= 0) break;
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  swr_free(&swr);
  return {};
}

// `from` is the index of the first sample on the whole time line, so stretches made one after
// another join without a jump in phase. A count of zero or less gives no samples.
std::vector<float> tone(int64_t from, int64_t count, int sampleRate) {
  std::vector<float> pcm(static_cast<size_t>(std::max<int64_t>(0, count)));
  for (int64_t i = 0; i < count; ++i)
    pcm[static_cast<size_t>(i)] = static_cast<float>(
        kToneLevel * std::sin(2 * std::numbers::pi * kToneFrequency * static_cast<double>(from + i) / sampleRate));
  return pcm;
}

// A camera's movie, written as its pictures come.
class FFmpegMovieWriter final : public MovieWriter {
 public:
  std::string start(const std::string& path, int width, int height, int fps, int rotation) {
    width_ = width;
    height_ = height;
    auto error = out_.open(path, "mp4");
    if (error.empty()) error = out_.addVideo(width, height, fps, 1'000'000, "ultrafast");
    if (error.empty()) error = out_.start(true, rotation);
    return error;
  }
  std::string addPicture(const uint8_t* rgba, int64_t index) override {
    // The encoder needs rising timestamps, so a repeated or older index is dropped without an
    // error. Gaps are allowed: the picture before one simply stays on show longer.
    if (index <= last_) return {};
    last_ = index;
    return out_.writePicture(rgba, width_ * 4, width_, height_, index, AV_PIX_FMT_RGBA);
  }
  std::string finish() override { return out_.finish(); }

 private:
  Output out_;
  int width_ = 0, height_ = 0;
  // Below every valid index, so that picture 0 is accepted.
  int64_t last_ = -1;
};

// --- The codec -----------------------------------------------------------------------------------

class FFmpegVideoCodec final : public VideoCodec {
 public:
  // The log level holds for the whole process, not just for this object.
  FFmpegVideoCodec() { av_log_set_level(AV_LOG_ERROR); }

  std::string writePatternMovie(const PatternMovie& movie) override {
    if (movie.width <= 0 || movie.height <= 0 || movie.framesPerSecond <= 0) return "bad movie size";
    Output out;
    auto error = out.open(movie.path, "mp4");
    if (error.empty()) error = out.addVideo(movie.width, movie.height, movie.framesPerSecond, 1'000'000, "ultrafast");
    constexpr int kRate = 44100;
    if (error.empty() && movie.withSound) error = out.addAudio(avcodec_find_encoder(AV_CODEC_ID_AAC), kRate, 1, 64'000);
    if (error.empty()) error = out.start(true, movie.rotation);
    // Leaving early destroys `out`, which removes the unfinished file; the returns further down
    // rely on this too.
    if (!error.empty()) return error;
    // A segment stopped at once still holds one picture, as a camera's file does.
    const int64_t frames = std::max<int64_t>(1, movie.frameCount);
    const int rotation = normalRotation(movie.rotation);
    const bool sideways = rotation == 90 || rotation == 270;
    // The pattern is drawn in upright coordinates: a stored 640 × 480 with rotation 90 is 480 ×
    // 640 upright.
    const int uprightW = sideways ? movie.height : movie.width, uprightH = sideways ? movie.width : movie.height;
    std::vector<float> sound =
        movie.withSound ? tone(0, frames * kRate / movie.framesPerSecond, kRate) : std::vector<float>{};
    // The still parts are drawn once; each picture starts from them and draws what moves, turned
    // the way the sensor stores it.
    std::vector<uint8_t> still(static_cast<size_t>(movie.width) * movie.height * 3);
    const int storedTurn = rotation;
    camera_pattern::drawStill(camera_pattern::TurnedFill{still, uprightW, uprightH, 3, storedTurn}, uprightW, uprightH);
    std::vector<uint8_t> stored;
    for (int64_t i = 0; i < frames; ++i) {
      stored = still;
      camera_pattern::drawMoving(camera_pattern::TurnedFill{stored, uprightW, uprightH, 3, storedTurn}, uprightW,
                                 uprightH, movie.firstFrame + i);
      // The picture goes in as stored, with its turn only in the header, so `probe` and
      // `pictureAt` find a rotation as in a camera's file.
      error = out.writePicture(stored.data(), movie.width * 3, movie.width, movie.height, i);
      // Sound follows each picture so that the two interleave in the file. The end is computed
      // from the picture count each time, so the rounding does not add up: at 30 pictures a second
      // it is 1470, 2940, 4410 and so on.
      if (error.empty() && movie.withSound)
        error = out.writeSound(sound, (i + 1) * kRate / movie.framesPerSecond, i + 1 == frames);
      if (!error.empty()) return error;
    }
    return out.finish();
  }

  MediaInfo probe(const std::string& path) override {
    MediaInfo info;
    AVFormatContext* fmt = nullptr;
    int rc = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
      info.error = "cannot open " + path + ": " + avText(rc);
      return info;
    }
    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) {
      info.error = "cannot read " + path + ": " + avText(rc);
      avformat_close_input(&fmt);
      return info;
    }
    info.format = fmt->iformat ? fmt->iformat->name : "";
    // The container's duration is in units of AV_TIME_BASE, while a track's below is in the
    // stream's own time base.
    info.duration = fmt->duration > 0 ? static_cast<double>(fmt->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
      const AVStream* st = fmt->streams[i];
      const AVCodecParameters* par = st->codecpar;
      if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      // Cover art is listed as a video stream but is a single still picture, not a track to play.
      if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
      TrackInfo track;
      track.isVideo = par->codec_type == AVMEDIA_TYPE_VIDEO;
      // Not every container gives durations per stream; the whole file's stands in.
      track.duration = st->duration > 0 ? static_cast<double>(st->duration) * av_q2d(st->time_base) : info.duration;
      track.width = par->width;
      track.height = par->height;
      track.rotation = streamRotation(st);
      // An unknown rate can be 0/0, which must not be divided.
      track.framesPerSecond = st->avg_frame_rate.den ? av_q2d(st->avg_frame_rate) : 0;
      track.frameCount = st->nb_frames;
      track.sampleRate = par->sample_rate;
      track.channels = par->ch_layout.nb_channels;
      track.codec = avcodec_get_name(par->codec_id);
      info.tracks.push_back(track);
    }
    avformat_close_input(&fmt);
    return info;
  }

  std::string join(const JoinRequest& request) override {
    if (request.renderWidth <= 0 || request.renderHeight <= 0 || request.framesPerSecond <= 0 ||
        request.sampleRate <= 0)
      return "bad render settings";
    // Written this way round, the test refuses NaN as well as zero and negative lengths.
    if (!(request.duration > 0)) return "the composition is empty";
    Output out;
    auto error = out.open(request.outputPath, "mp4");
    if (error.empty())
      error = out.addVideo(request.renderWidth, request.renderHeight, request.framesPerSecond, request.videoBitRate,
                           "veryfast");
    if (error.empty())
      error = out.addAudio(avcodec_find_encoder(AV_CODEC_ID_AAC), request.sampleRate, 1, request.audioBitRate);
    // No rotation in the header: the pictures are turned before they are encoded.
    if (error.empty()) error = out.start(request.fastStart, 0);
    if (!error.empty()) return error;

    // The sound of the whole time line first: stretches nobody fills stay silent.
    const int rate = request.sampleRate;
    std::vector<float> pcm(static_cast<size_t>(std::llround(request.duration * rate)), 0.0f);
    for (const auto& piece : request.audio) {
      std::vector<float> source;
      // A piece whose sound cannot be read leaves its stretch silent instead of failing the join.
      if (!readSound(piece.path, rate, source).empty()) continue;
      const auto from = static_cast<int64_t>(std::llround(piece.sourceStart * rate));
      const auto count = static_cast<int64_t>(std::llround(piece.duration * rate));
      const auto at = static_cast<int64_t>(std::llround(piece.at * rate));
      for (int64_t i = 0; i < count; ++i) {
        // At 44100 Hz a piece at 2 s that starts 0.5 s into its source copies from sample 22050 to
        // sample 88200. Samples outside the source or the time line are skipped.
        const int64_t s = from + i, d = at + i;
        if (s < 0 || s >= static_cast<int64_t>(source.size()) || d < 0 || d >= static_cast<int64_t>(pcm.size()))
          continue;
        // Pieces replace rather than mix: where two overlap, the later one in the list is heard.
        pcm[static_cast<size_t>(d)] = source[static_cast<size_t>(s)];
      }
    }

    const int fps = request.framesPerSecond;
    // 2.5 seconds at 30 pictures a second make 75; a very short composition still gets one.
    const auto frames = std::max<int64_t>(1, std::llround(request.duration * fps));
    const JoinPiece* current = nullptr;
    std::unique_ptr<PictureReader> reader;
    std::vector<uint8_t> upright;
    for (int64_t k = 0; k < frames; ++k) {
      const double t = static_cast<double>(k) / fps;
      const JoinPiece* piece = nullptr;
      for (const auto& p : request.video)
        if (t + kTimeSlack >= p.at && t < p.at + p.duration - kTimeSlack) {
          piece = &p;
          break;
        }
      // One reader is kept for as long as the same piece is on show, because it only reads
      // forwards; opening the file anew for each picture would decode from the start every time.
      if (piece != current) {
        current = piece;
        reader.reset();
        if (piece) {
          reader = std::make_unique<PictureReader>();
          // A piece that cannot be opened shows as black, like a gap between pieces.
          if (!reader->open(piece->path).empty()) reader.reset();
        }
      }
      const std::vector<uint8_t>* rgb = nullptr;
      int w = 0, h = 0;
      double shown = 0;
      if (reader) rgb = reader->at(piece->sourceStart + (t - piece->at), w, h, shown);
      if (rgb) {
        int uw = 0, uh = 0;
        turnedSize(w, h, request.rotation, uw, uh);
        // Cover the frame and cut the rest away, centred, as the preview showed it.
        const double scale = std::max(double(request.renderWidth) / uw, double(request.renderHeight) / uh);
        // The size of the part to keep, in source pixels: a 1920 × 1080 picture for a 1080 × 1080
        // frame has scale 1, so 1080 × 1080 is cut out at x = 420, y = 0. The clamp keeps rounding
        // from leaving the picture or reaching zero.
        const int cw = std::clamp(static_cast<int>(std::lround(request.renderWidth / scale)), 1, uw);
        const int ch = std::clamp(static_cast<int>(std::lround(request.renderHeight / scale)), 1, uh);
        const int cx = (uw - cw) / 2, cy = (uh - ch) / 2;
        turnInto(rgb->data(), w, h, 3, request.rotation, cx, cy, cw, ch, upright);
        error = out.writePicture(upright.data(), cw * 3, cw, ch, k);
      } else {
        error = out.writeBlack(k);
      }
      if (error.empty()) error = out.writeSound(pcm, (k + 1) * rate / fps, false);
      if (!error.empty()) return error;
    }
    // Writes the samples left over from whole frames, and any sound reaching past the last
    // picture.
    error = out.writeSound(pcm, static_cast<int64_t>(pcm.size()), true);
    if (!error.empty()) return error;
    return out.finish();
  }

  Picture pictureAt(const std::string& path, double seconds, bool upright) override {
    Picture picture;
    PictureReader reader;
    picture.error = reader.open(path);
    if (!picture.error.empty()) return picture;
    int w = 0, h = 0;
    // `picture.time` receives the real start of the picture found, which may differ from the time
    // asked for.
    const std::vector<uint8_t>* rgb = reader.at(seconds, w, h, picture.time);
    if (!rgb) {
      picture.error = path + " holds no picture";
      return picture;
    }
    // With 0 the picture is returned as it is stored, and `turnInto` becomes a plain copy.
    const int degrees = upright ? reader.rotation() : 0;
    int ow = w, oh = h;
    turnedSize(w, h, degrees, ow, oh);
    std::vector<uint8_t> turned;
    turnInto(rgb->data(), w, h, 3, degrees, 0, 0, ow, oh, turned);
    picture.width = ow;
    picture.height = oh;
    picture.rgba.resize(static_cast<size_t>(ow) * oh * 4);
    // Widens RGB to RGBA with every pixel opaque.
    for (size_t i = 0, n = static_cast<size_t>(ow) * oh; i < n; ++i) {
      std::copy_n(&turned[i * 3], 3, &picture.rgba[i * 4]);
      picture.rgba[i * 4 + 3] = 0xff;
    }
    return picture;
  }

  // The root mean square of the mono sound between two times in seconds: -1 if the file cannot be
  // read, 0 if the range is empty once cut to the sound's length.
  double loudness(const std::string& path, double from, double to) override {
    constexpr int kRate = 44100;
    std::vector<float> pcm;
    if (!readSound(path, kRate, pcm).empty()) return -1;
    const auto first = static_cast<size_t>(std::clamp<double>(from * kRate, 0, static_cast<double>(pcm.size())));
    const auto last = static_cast<size_t>(std::clamp<double>(to * kRate, 0, static_cast<double>(pcm.size())));
    if (last <= first) return 0;
    double sum = 0;
    for (size_t i = first; i < last; ++i) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / static_cast<double>(last - first));
  }

  bool hasEncoder(const std::string& name) override { return avcodec_find_encoder_by_name(name.c_str()) != nullptr; }

  std::string transcodeSound(const std::string& from, const std::string& to, const std::string& encoder, int sampleRate,
                             int channels, int64_t bitRate) override {
    // The sound is read as mono at the target rate, so with several output channels each is made
    // from the same mixed signal.
    std::vector<float> pcm;
    auto error = readSound(from, sampleRate, pcm);
    if (!error.empty()) return error;
    const AVOutputFormat* guessed = av_guess_format(nullptr, to.c_str(), nullptr);
    // The libraries' Core Audio muxer cannot hold every format the platform's can: those go into an
    // MPEG-4 sound file under the name asked for.
    for (const char* container : {guessed ? static_cast<const char*>(nullptr) : "caf", "ipod"}) {
      // Made anew for each container: when a try fails, its destructor removes the file before the
      // next one opens the same path.
      Output out;
      error = out.open(to, container);
      if (error.empty())
        error = out.addAudio(avcodec_find_encoder_by_name(encoder.c_str()), sampleRate, channels, bitRate);
      if (error.empty()) error = out.start(false, 0);
      // Only a failed setup moves on to the next container; an error while writing is returned at
      // once.
      if (!error.empty()) continue;
      error = out.writeSound(pcm, static_cast<int64_t>(pcm.size()), true);
      return error.empty() ? out.finish() : error;
    }
    return error;
  }

  std::unique_ptr<CameraInput> openCamera(const std::string& input, int width, int height,
                                          std::string& error) override {
    return openCameraInput(input, width, height, error);
  }

  std::unique_ptr<MovieWriter> startMovie(const std::string& path, int width, int height, int framesPerSecond,
                                          int rotation, std::string& error) override {
    if (width <= 0 || height <= 0 || framesPerSecond <= 0) {
      error = "bad movie size";
      return nullptr;
    }
    auto writer = std::make_unique<FFmpegMovieWriter>();
    error = writer->start(path, width, height, framesPerSecond, rotation);
    // Dropping the writer here also removes the file it may have begun.
    if (!error.empty()) return nullptr;
    return writer;
  }
};

}  // namespace

}  // namespace media

// The codec is made on the first call, which the language makes safe across threads, and lives
// until the process ends; callers must not delete it.
extern "C" media::VideoCodec* tvapp_media_video_codec() {
  static media::FFmpegVideoCodec codec;
  return &codec;
}
