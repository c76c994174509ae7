// What the player's real back end finds at an address, and one picture of it:
//
//   mediaprobe ADDRESS [--png FILE] [--at SECONDS]
//
// Prints status, duration, seekability, picture size, loaded ranges and common metadata (or the
// failure); with --png writes the picture shown at SECONDS (a seek for media of known length, that
// long playing for a live stream; default 1).
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/Player.h"

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string address, png;
  double at = 1.0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--png" && i + 1 < argc)
      png = argv[++i];
    else if (a == "--at" && i + 1 < argc)
      at = std::atof(argv[++i]);
    else if (a == "--help" || a == "-h")
      address.clear(), i = argc;
    else if (address.empty())
      address = a;
  }
  if (address.empty()) {
    std::fprintf(stderr, "usage: mediaprobe ADDRESS [--png FILE] [--at SECONDS]\n");
    return 2;
  }
  foundation::RunLoop& loop = foundation::RunLoop::main();
  // A tool runs outside the program's start: the player's services live in its own application object.
  foundation::ServiceHost application;
  media::setBackend(media::BackendKind::FFmpeg);
  auto player = media::Player::playerWithURL(address);
  auto item = player->currentItem();
  loop.runUntil([&] { return item->status() != media::PlayerItemStatus::Unknown; }, 20);
  if (item->status() != media::PlayerItemStatus::ReadyToPlay) {
    auto& e = item->error();
    std::printf("status: %s\n", item->status() == media::PlayerItemStatus::Failed ? "failed" : "unknown (timed out)");
    if (e) std::printf("error: %s\nreason: %s\n", e->localizedDescription.c_str(), e->localizedFailureReason.c_str());
    return 1;
  }
  auto d = item->duration();
  std::printf("status: ready\n");
  if (d.isIndefinite())
    std::printf("duration: indefinite (live)\n");
  else
    std::printf("duration: %.3f s\n", d.seconds());
  std::printf("seekable: %s\n", item->canSeek() ? "yes" : "no");
  std::printf("picture: %.0fx%.0f\n", item->presentationSize().width, item->presentationSize().height);
  for (auto& m : item->asset()->commonMetadata()) {
    if (m.stringValue)
      std::printf("%s: %s\n", m.commonKey.c_str(), m.stringValue->c_str());
    else if (m.dataValue)
      std::printf("%s: %zu bytes\n", m.commonKey.c_str(), m.dataValue->size());
  }
  if (png.empty()) return 0;

  bool live = d.isIndefinite();
  if (!live && at > 0) {
    bool done = false;
    player->seekToTime(media::Time::withSeconds(at), [&](bool) { done = true; });
    loop.runUntil([&] { return done; }, 20);
  }
  player->play();
  double target = live ? at : at;
  loop.runUntil(
      [&] {
        auto f = item->currentFrame();
        return f && (live ? player->currentTime().seconds() >= target : f->time >= target - 0.05);
      },
      live ? at + 20 : 20);
  player->pause();
  for (auto& r : item->loadedTimeRanges()) std::printf("loaded: %.2f–%.2f s\n", r.startSeconds(), r.endSeconds());
  auto f = item->currentFrame();
  if (!f) {
    std::fprintf(stderr, "mediaprobe: no picture (audio only, or none arrived)\n");
    return 1;
  }
  if (!stbi_write_png(png.c_str(), f->width, f->height, 4, f->rgba.data(), f->width * 4)) {
    std::fprintf(stderr, "mediaprobe: could not write %s\n", png.c_str());
    return 1;
  }
  std::printf("picture at %.2f s written to %s\n", f->time, png.c_str());
  return 0;
}
