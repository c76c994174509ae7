// A player layer draws its player's current picture, placed by its video gravity; black where the
// picture does not cover the layer, and black alone before the first picture.
#include "platform/media/CaptureSession.h"
#include "platform/media/Player.h"
#include "platform/render/ViewDrawers.h"
#include "platform/ui/Image.h"

#include <stb/stb_image_write.h>

#include <mutex>

namespace render {

namespace {

// The picture of the last frame drawn: screens are drawn again and again while a frame stays. A
// player writes a new picture into a frame nobody holds any more, so a frame is known by its
// object and its time together.
ui::ImageRef imageOfFrame(const media::VideoFrameRef& frame) {
  static std::mutex mutex;
  static std::weak_ptr<const media::VideoFrame> lastFrame;
  static double lastTime = 0;
  static ui::ImageRef lastImage;
  std::lock_guard lock(mutex);
  if (lastFrame.lock() == frame && lastTime == frame->time && lastImage) return lastImage;
  if (frame->width <= 0 || frame->height <= 0 || frame->rgba.size() < size_t(frame->width) * frame->height * 4)
    return nullptr;
  std::string bytes;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, frame->width, frame->height, 4, frame->rgba.data(), frame->width * 4))
    return nullptr;
  lastImage = ui::Image::withData(bytes);
  lastFrame = frame;
  lastTime = frame->time;
  return lastImage;
}

void drawPlayerLayer(const media::PlayerLayerView& layer, DrawContext& context) {
  context.canvas.fillRect(layer.bounds(), Color{0, 0, 0, 1});
  auto frame = layer.currentFrame();
  if (!frame) return;
  auto image = imageOfFrame(frame);
  if (image) context.canvas.drawImage(*image, layer.videoRect(), ContentMode::ScaleToFill);
}

// A camera preview draws what its session's camera sees now.
void drawCapturePreview(const media::CaptureVideoPreviewView& preview, DrawContext& context) {
  context.canvas.fillRect(preview.bounds(), Color{0, 0, 0, 1});
  auto frame = preview.currentFrame();
  if (!frame) return;
  auto image = imageOfFrame(frame);
  if (image) context.canvas.drawImage(*image, preview.videoRect(*frame), ContentMode::ScaleToFill);
}

}  // namespace

void addPlayerLayerDrawer(ViewDrawers& drawers) {
  drawers.add<media::PlayerLayerView>(drawPlayerLayer);
  drawers.add<media::CaptureVideoPreviewView>(drawCapturePreview);
}

}  // namespace render
