// A player layer draws its player's current picture, placed by its video gravity; black where the
// picture does not cover the layer, and black alone before the first picture.
#include "platform/media/CaptureSession.h"
#include "platform/media/Player.h"
#include "platform/render/ViewDrawers.h"
#include "platform/ui/Image.h"

#include <mutex>

namespace render {

namespace {

// The picture of the last frame drawn: screens are drawn again and again while a frame stays. A
// player writes a new picture into a frame nobody holds any more, so a frame is known by its
// object and its time together. The pixels are taken as they are: encoding each camera picture to
// PNG and decoding it again cost a whole core at the camera's rate.
ui::ImageRef imageOfFrame(const media::VideoFrameRef& frame) {
  static std::mutex mutex;
  static std::weak_ptr<const media::VideoFrame> lastFrame;
  static double lastTime = 0;
  static ui::ImageRef lastImage;
  std::lock_guard lock(mutex);
  if (lastFrame.lock() == frame && lastTime == frame->time && lastImage) return lastImage;
  if (frame->width <= 0 || frame->height <= 0 || frame->rgba.size() < size_t(frame->width) * frame->height * 4)
    return nullptr;
  std::vector<uint8_t> pixels(frame->rgba.begin(),
                              frame->rgba.begin() + ptrdiff_t(size_t(frame->width) * frame->height * 4));
  lastImage = ui::Image::withPixels(frame->width, frame->height, std::move(pixels));
  if (!lastImage) return nullptr;
  lastFrame = frame;
  lastTime = frame->time;
  return lastImage;
}

void drawPlayerLayer(const media::PlayerLayerView& layer, DrawContext& context) {
  context.canvas.fillRect(layer.bounds(), Color{0, 0, 0, 1});
  auto frame = layer.currentFrame();
  if (!frame) return;
  drawVideoFrame(context.canvas, frame, layer.videoRect());
}

// A camera preview draws what its session's camera sees now.
void drawCapturePreview(const media::CaptureVideoPreviewView& preview, DrawContext& context) {
  context.canvas.fillRect(preview.bounds(), Color{0, 0, 0, 1});
  auto frame = preview.currentFrame();
  if (!frame) return;
  drawVideoFrame(context.canvas, frame, preview.videoRect(*frame));
}

}  // namespace

void drawVideoFrame(Canvas& canvas, const media::VideoFrameRef& frame, const ui::Rect& rect) {
  if (!frame) return;
  if (auto image = imageOfFrame(frame)) canvas.drawImage(*image, rect, ContentMode::ScaleToFill);
}

void addPlayerLayerDrawer(ViewDrawers& drawers) {
  drawers.add<media::PlayerLayerView>(drawPlayerLayer);
  drawers.add<media::CaptureVideoPreviewView>(drawCapturePreview);
}

}  // namespace render
