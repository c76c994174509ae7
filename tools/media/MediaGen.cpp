// Makes the sample media the station serves and the tests play, with the same libraries the
// player decodes with: an 8-second MP4 of a test pattern (colour bars, a moving bar, a time code)
// with a tone, moov first; 2-second MPEG-TS segments of the same pattern; audio-only segments for
// radio; a tagged AAC file (and an MP3 when the encoder exists); a truncated copy of the MP4; the
// chat's voice clip (AMR-NB, a 4-second tone) and picture (JPEG); with a second folder, the
// application's three short cue tones there ("shake.mp3", "coin.mp3", "into.mp3", when the MP3
// encoder exists).
//
//   mediagen OUTPUT_FOLDER [CUE_FOLDER]
#include "tools/media/Pattern.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <opencore-amrnb/interf_enc.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Computes picture and sound in memory, encodes them and writes the result to files. make() takes
// a Writer through open, write and close in that order: frames are built from their absolute time,
// encode() hands them to an FFmpeg encoder, and the packets that come back go to the muxer. The
// speech clip and the still picture bypass Writer and use their own libraries. main() runs the
// jobs in turn, carries on after one fails and folds the results of the generating functions into
// its exit code.
constexpr int kWidth = 320, kHeight = 240, kFps = 25, kSampleRate = 44100;

struct Metadata {
  std::string artist, album, title;
};

// One output file: a muxer with a video and/or an audio encoder.
class Writer {
 public:
  bool open(const std::string& path, const char* format, bool withVideo, bool withAudio, const Metadata* tags,
            bool fastStart, bool mp3 = false) {
    path_ = path;
    if (avformat_alloc_output_context2(&fmt_, nullptr, format, path.c_str()) < 0 || !fmt_) return false;
    // The tags have to be in place before avformat_write_header, because the muxer turns them into
    // the container's own tags from there on.
    if (tags) {
      av_dict_set(&fmt_->metadata, "artist", tags->artist.c_str(), 0);
      av_dict_set(&fmt_->metadata, "album", tags->album.c_str(), 0);
      av_dict_set(&fmt_->metadata, "title", tags->title.c_str(), 0);
    }
    if (withVideo && !openVideo()) return false;
    if (withAudio && !openAudio(mp3)) return false;
    if (avio_open(&fmt_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    AVDictionary* opts = nullptr;
    // With this flag the muxer makes a second pass when the trailer is written and moves the index
    // ahead of the media data.
    if (fastStart) av_dict_set(&opts, "movflags", "+faststart", 0);
    int rc = avformat_write_header(fmt_, &opts);
    av_dict_free(&opts);
    return rc >= 0;
  }

  // Writes the pattern and the tone from `from` to `to` seconds (time stamps from `from`).
  bool write(double from, double to) {
    if (venc_) {
      // The range is half open, so neighbouring segments share no picture: 2 to 4 seconds gives
      // frames 50 to 99, and the next segment starts at 100.
      int first = int(std::lround(from * kFps)), last = int(std::lround(to * kFps));
      for (int i = first; i < last; ++i) {
        pattern::draw(rgb_, kWidth, kHeight, double(i) / kFps);
        const uint8_t* src[1] = {rgb_.data()};
        int stride[1] = {kWidth * 3};
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        av_frame_make_writable(vframe_);
        sws_scale(sws_, src, stride, 0, kHeight, vframe_->data, vframe_->linesize);
        vframe_->pts = i;
        if (!encode(venc_, vst_, vframe_)) return false;
      }
    }
    if (aenc_) {
      // All the video is handed over before the first audio, and av_interleaved_write_frame holds
      // packets back to order them by time. Its default limit for that is 10 seconds, so a clip
      // with video much longer than the present 8 seconds could come out poorly interleaved.
      int64_t first = int64_t(std::llround(from * kSampleRate)), last = int64_t(std::llround(to * kSampleRate));
      int n = aenc_->frame_size > 0 ? aenc_->frame_size : 1152;
      // Every frame is filled whole, so the sound can run a little past `to`: 2 seconds are 88200
      // samples, which at 1024 per frame take 87 frames or 89088 samples.
      for (int64_t s = first; s < last; s += n) {
        av_frame_make_writable(aframe_);
        aframe_->nb_samples = n;
        for (int ch = 0; ch < aenc_->ch_layout.nb_channels; ++ch) {
          for (int k = 0; k < n; ++k) {
            // Time comes from the absolute sample number, not from the start of the call, so the
            // tone keeps its phase from one segment to the next.
            double t = double(s + k) / kSampleRate;
            float v = float(0.2 * std::sin(2 * M_PI * 440.0 * t));
            if (aenc_->sample_fmt == AV_SAMPLE_FMT_FLTP)
              reinterpret_cast<float*>(aframe_->data[ch])[k] = v;
            else if (aenc_->sample_fmt == AV_SAMPLE_FMT_S16P)
              reinterpret_cast<int16_t*>(aframe_->data[ch])[k] = int16_t(v * 32767);
            else if (aenc_->sample_fmt == AV_SAMPLE_FMT_S32P)
              reinterpret_cast<int32_t*>(aframe_->data[ch])[k] = int32_t(v * 2.1e9);
          }
        }
        aframe_->pts = s;
        if (!encode(aenc_, ast_, aframe_)) return false;
      }
    }
    return true;
  }

  bool close() {
    bool ok = true;
    // A null frame drains the encoder. Both encoders must be drained before the trailer, or the
    // last packets would be missing; encode() stands left of && so that it runs even after an
    // earlier failure.
    if (venc_) ok = encode(venc_, vst_, nullptr) && ok;
    if (aenc_) ok = encode(aenc_, ast_, nullptr) && ok;
    if (fmt_) {
      ok = av_write_trailer(fmt_) >= 0 && ok;
      avio_closep(&fmt_->pb);
    }
    return ok;
  }

  // Frees memory only; finishing the file is close()'s work. The free functions accept null, so
  // members that open() never reached do no harm here.
  ~Writer() {
    avcodec_free_context(&venc_);
    avcodec_free_context(&aenc_);
    av_frame_free(&vframe_);
    av_frame_free(&aframe_);
    sws_freeContext(sws_);
    if (fmt_) avformat_free_context(fmt_);
  }

 private:
  bool openVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) return false;
    vst_ = avformat_new_stream(fmt_, nullptr);
    venc_ = avcodec_alloc_context3(codec);
    venc_->width = kWidth;
    venc_->height = kHeight;
    venc_->time_base = AVRational{1, kFps};
    venc_->framerate = AVRational{kFps, 1};
    venc_->pix_fmt = AV_PIX_FMT_YUV420P;
    // Counted in frames: 50 at 25 frames a second, which is 2 seconds. It has to follow the
    // segment length if that changes.
    venc_->gop_size = 2 * kFps;  // a key frame every segment
    // Without B-frames the packets leave the encoder in display order.
    venc_->max_b_frames = 0;
    venc_->bit_rate = 400000;
    // Containers such as MP4 keep the codec's parameter sets in the header instead of in the
    // stream. The flag must be set before avcodec_open2, which produces that data.
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) venc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (std::string(codec->name) == "libx264") {
      av_dict_set(&opts, "preset", "veryfast", 0);
      av_dict_set(&opts, "x264-params", "log-level=error", 0);
    }
    int rc = avcodec_open2(venc_, codec, &opts);
    av_dict_free(&opts);
    if (rc < 0) return false;
    avcodec_parameters_from_context(vst_->codecpar, venc_);
    // Only a request: the muxer may choose another time base when it writes the header, which is
    // why encode() rescales each packet.
    vst_->time_base = venc_->time_base;
    vframe_ = av_frame_alloc();
    vframe_->format = venc_->pix_fmt;
    vframe_->width = kWidth;
    vframe_->height = kHeight;
    av_frame_get_buffer(vframe_, 0);
    rgb_.resize(size_t(kWidth) * kHeight * 3);
    sws_ = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                          nullptr, nullptr);
    return sws_ != nullptr;
  }

  bool openAudio(bool mp3) {
    const AVCodec* codec = mp3 ? avcodec_find_encoder_by_name("libmp3lame") : avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return false;
    ast_ = avformat_new_stream(fmt_, nullptr);
    aenc_ = avcodec_alloc_context3(codec);
    aenc_->sample_rate = kSampleRate;
    av_channel_layout_default(&aenc_->ch_layout, 1);
    // Starts with the encoder's first format, then the loop switches to planar float if the
    // encoder offers it. write() fills the samples according to the format chosen here.
    aenc_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    for (auto* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
      if (*f == AV_SAMPLE_FMT_FLTP) aenc_->sample_fmt = *f;
    aenc_->bit_rate = 64000;
    aenc_->time_base = AVRational{1, kSampleRate};
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) aenc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(aenc_, codec, nullptr) < 0) return false;
    avcodec_parameters_from_context(ast_->codecpar, aenc_);
    ast_->time_base = aenc_->time_base;
    aframe_ = av_frame_alloc();
    aframe_->format = aenc_->sample_fmt;
    av_channel_layout_copy(&aframe_->ch_layout, &aenc_->ch_layout);
    aframe_->sample_rate = kSampleRate;
    // The buffer is allocated for this many samples, so the size must match the one write() uses.
    // A frame_size of 0 means the encoder sets no fixed size.
    aframe_->nb_samples = aenc_->frame_size > 0 ? aenc_->frame_size : 1152;
    return av_frame_get_buffer(aframe_, 0) >= 0;
  }

  // Sends one frame and writes whatever packets are ready, which may be none. EAGAIN means the
  // encoder wants more input, EOF that a drain is complete. A failed write is remembered, but the
  // loop still empties the encoder.
  bool encode(AVCodecContext* enc, AVStream* st, AVFrame* frame) {
    if (avcodec_send_frame(enc, frame) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    while (true) {
      int rc = avcodec_receive_packet(enc, pkt);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
      if (rc < 0) {
        ok = false;
        break;
      }
      // Converts from encoder ticks to the stream's: picture 50 at 1/25 second becomes 180000 in
      // MPEG-TS, which counts in 1/90000 second.
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      if (av_interleaved_write_frame(fmt_, pkt) < 0) ok = false;
    }
    av_packet_free(&pkt);
    return ok;
  }

  std::string path_;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* venc_ = nullptr;
  AVCodecContext* aenc_ = nullptr;
  // Both streams belong to fmt_ and are freed with it, so the destructor leaves them alone.
  AVStream* vst_ = nullptr;
  AVStream* ast_ = nullptr;
  AVFrame* vframe_ = nullptr;
  AVFrame* aframe_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> rgb_;
};

bool make(const std::string& path, const char* format, bool video, bool audio, double from, double to,
          const Metadata* tags = nullptr, bool fastStart = false, bool mp3 = false) {
  Writer w;
  bool ok = w.open(path, format, video, audio, tags, fastStart, mp3) && w.write(from, to);
  ok = w.close() && ok;
  if (!ok) std::fprintf(stderr, "mediagen: could not write %s\n", path.c_str());
  return ok;
}

// The chat's voice clip: `seconds` of a 440 Hz tone in the AMR storage format at 12.2 kbit/s, as
// the station's voice messages come.
bool makeAmrVoice(const std::string& path, double seconds) {
  std::string out = "#!AMR\n";
  void* encoder = Encoder_Interface_init(0);
  // AMR-NB works on 20 ms frames, which are 160 samples at 8000 Hz.
  short samples[160];
  // Exactly one frame at 12.2 kbit/s: a header byte and 31 bytes of speech data.
  unsigned char frame[32];
  // A partial frame at the end is dropped. 4 seconds give 200 frames, so the file is 6 + 200 * 32
  // = 6406 bytes.
  const int frames = int(seconds * 50);
  for (int f = 0; f < frames; ++f) {
    for (int k = 0; k < 160; ++k) {
      double t = double(f * 160 + k) / 8000.0;
      samples[k] = short(std::lround(9000 * std::sin(2 * M_PI * 440.0 * t)));
    }
    int n = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
    if (n > 0) out.append(reinterpret_cast<const char*>(frame), size_t(n));
  }
  Encoder_Interface_exit(encoder);
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  if (!file) std::fprintf(stderr, "mediagen: could not write %s\n", path.c_str());
  return bool(file);
}

// The chat's picture: one frame of the test pattern as a JPEG.
bool makeJpeg(const std::string& path) {
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  // Drawn at 1.0 seconds, so it shows the same pattern as frame 25 of the video.
  pattern::draw(rgb, kWidth, kHeight, 1.0);
  bool ok = stbi_write_jpg(path.c_str(), kWidth, kHeight, 3, rgb.data(), 85) != 0;
  if (!ok) std::fprintf(stderr, "mediagen: could not write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mediagen OUTPUT_FOLDER [CUE_FOLDER]\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  bool ok = make((out / "pattern.mp4").string(), "mp4", true, true, 0, 8, nullptr, true);
  for (int k = 0; k < pattern::kSegments; ++k) {
    double from = k * pattern::kSegmentSeconds, to = from + pattern::kSegmentSeconds;
    // Each segment has its own Writer and thus a fresh encoder, so it starts with a key frame and
    // can be decoded alone, while its time stamps carry on from the segment before.
    ok = make((out / ("pattern_" + std::to_string(k) + ".ts")).string(), "mpegts", true, true, from, to) && ok;
    ok = make((out / ("radio_" + std::to_string(k) + ".ts")).string(), "mpegts", false, true, from, to) && ok;
  }
  Metadata tags{"Station Band", "Evening Songs", "Harbour Tone"};
  ok = make((out / "tagged.m4a").string(), "ipod", false, true, 0, 5, &tags, true) && ok;
  // A missing MP3 encoder just skips the file and does not count as a failure.
  if (avcodec_find_encoder_by_name("libmp3lame"))
    ok = make((out / "tagged.mp3").string(), "mp3", false, true, 0, 5, &tags, false, true) && ok;
  ok = makeAmrVoice((out / "chat_voice.amr").string(), 4) && ok;
  if (argc == 3 && avcodec_find_encoder_by_name("libmp3lame")) {
    std::filesystem::path cues = argv[2];
    std::filesystem::create_directories(cues);
    ok = make((cues / "shake.mp3").string(), "mp3", false, true, 0, 0.6, nullptr, false, true) && ok;
    ok = make((cues / "coin.mp3").string(), "mp3", false, true, 0, 0.4, nullptr, false, true) && ok;
    ok = make((cues / "into.mp3").string(), "mp3", false, true, 0, 0.3, nullptr, false, true) && ok;
  }
  ok = makeJpeg((out / "chat_picture.jpg").string()) && ok;
  // A copy of the MP4 cut short: its index promises more than the file holds.
  {
    // Reads back the file made first, so this must stay after that make() call, whose close() has
    // completed it.
    std::ifstream in(out / "pattern.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream cut(out / "truncated.mp4", std::ios::binary);
    // Keeps the first 40 percent, rounded down to a whole byte. As the index comes first in the
    // file, the cut falls on the media data as long as the index is smaller than that.
    cut.write(bytes.data(), std::streamsize(bytes.size() * 4 / 10));
  }
  return ok ? 0 : 1;
}
