/*
 * Makes a still JPEG cover for a video file, so that callers can show a picture without opening
 * the video. FFmpeg opens the file and decodes until one frame comes out, which is shrunk to
 * packed RGB. stb then encodes that into memory, and only a complete JPEG goes to disk next to the
 * video. Every failure along the way ends in false, and FFmpeg's objects are held by owning
 * pointers so that early returns release them.
 */
#include "station/VideoCover.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace station {

namespace {

// The longest side of a cover: a list's thumbnail and the detail's video row, not a poster.
constexpr int kCoverSide = 640;
constexpr int kJpegQuality = 85;
// Packets read before a file that yields no picture is given up (a sound-only or broken file).
constexpr int kMostPackets = 2000;

// FFmpeg's close call takes the pointer's address and nulls it; here that touches only the
// by-value parameter, which is all the owning pointer needs.
struct FormatCloser {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// stb hands over the JPEG in pieces, so each call must append to the vector passed as context,
// never replace it.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The first decoded picture of the file's video stream, as RGB rows of `width` × `height`.
bool firstPicture(const std::string& video, std::vector<unsigned char>& rgb, int& width, int& height) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, video.c_str(), nullptr, nullptr) < 0) return false;
  std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return false;
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0)
    return false;
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  if (!frame || !packet) return false;
  bool got = false;
  // The limit counts packets of all streams, sound included. A packet that completes no picture
  // leaves `got` false and the loop reads on.
  for (int read = 0; !got && read < kMostPackets; ++read) {
    const int rc = av_read_frame(format.get(), packet.get());
    // At the end the decoder is drained for the pictures it still holds.
    if (rc < 0)
      avcodec_send_packet(decoder.get(), nullptr);
    else if (packet->stream_index == stream)
      avcodec_send_packet(decoder.get(), packet.get());
    // The one packet is reused, so its data is released each turn, also when it belonged to
    // another stream.
    if (rc >= 0) av_packet_unref(packet.get());
    got = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
    if (rc < 0) break;
  }
  if (!got || frame->width <= 0 || frame->height <= 0) return false;
  // Shrinks but never enlarges: 1280×720 gives 0.5 and 640×360, while 320×240 stays as it is. The
  // floor of 1 below keeps a very thin picture, such as 4000×2, from getting a zero height.
  const double scale = std::min(1.0, static_cast<double>(kCoverSide) / std::max(frame->width, frame->height));
  width = std::max(1, static_cast<int>(frame->width * scale));
  height = std::max(1, static_cast<int>(frame->height * scale));
  std::unique_ptr<SwsContext, ScalerFreer> scaler(
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width, height,
                     AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return false;
  rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  uint8_t* rows[4] = {rgb.data(), nullptr, nullptr, nullptr};
  // Rows are packed without padding, because the JPEG writer takes no stride.
  int strides[4] = {width * 3, 0, 0, 0};
  return sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, rows, strides) == height;
}

}  // namespace

// The suffix is added to the full name, so a.mp4 gives a.mp4.jpg. Station::uploadedVideoCover
// appends the same suffix itself, so the two must change together.
std::string videoCoverPath(const std::string& video) { return video + ".jpg"; }

bool makeVideoCover(const std::string& video) {
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  if (!firstPicture(video, rgb, width, height)) return false;
  std::vector<unsigned char> jpeg;
  if (!stbi_write_jpg_to_func(appendBytes, &jpeg, width, height, 3, rgb.data(), kJpegQuality) || jpeg.empty())
    return false;
  // Written beside and renamed into place: a request never reads half a cover.
  const std::string cover = videoCoverPath(video);
  const std::string partial = cover + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size();
  // Closing flushes buffered bytes, so a full disk may show only here; the rename waits for it.
  const bool closed = std::fclose(out) == 0;
  std::error_code ec;
  if (written && closed) std::filesystem::rename(partial, cover, ec);
  if (!written || !closed || ec) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace station
