/*
 * Answers which picture sources the application has, and turns the person's choice or cancel into
 * delegate calls. A pick first refreshes the edited crop, then is trimmed to what the picker's
 * settings allow and handed to one of two delegate methods, by source. Availability is kept per
 * application through the service host, not per picker. The picker must be owned by a shared_ptr,
 * since finishing and cancelling both call shared_from_this.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/ServiceHost.h"
#include "platform/media/CaptureBackend.h"

#include <algorithm>
#include <cstddef>

namespace ui {

namespace {
// The sources the application's device lacks.
struct UnavailableSources {
  std::map<ImagePickerController::SourceType, bool> sources;
};
std::map<ImagePickerController::SourceType, bool>& unavailable() {
  return foundation::ServiceHost::current().service<UnavailableSources>().sources;
}
}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
  // A source not yet in the map is inserted as false, which means available.
  if (unavailable()[source]) return false;
  // On the desktop's own devices the camera is there only when one is plugged in (or named); the
  // stand-in back end always has its pattern.
  if (source == SourceType::Camera && media::captureBackend() == media::CaptureBackend::Devices)
    return !media::listCameraInputs().empty();
  return true;
}

void ImagePickerController::setSourceTypeAvailableForTesting(SourceType source, bool available) {
  unavailable()[source] = !available;
}

// A null or empty picture, or one whose bytes do not match its size, comes back as it is.
ImageRef ImagePickerController::squareCrop(const ImageRef& image) {
  if (!image || image->isEmpty()) return image;
  const int w = image->pixelWidth(), h = image->pixelHeight();
  const int side = std::min(w, h);
  const auto& rgba = image->rgba();
  if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return image;
  // For 7 × 4 pixels the side is 4, left is 1 and top is 0: columns 1 to 4 stay, and the odd
  // column is lost on the right.
  const int left = (w - side) / 2, top = (h - side) / 2;
  std::vector<uint8_t> out(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
  for (int y = 0; y < side; ++y) {
    const size_t from = (static_cast<size_t>(top + y) * static_cast<size_t>(w) + static_cast<size_t>(left)) * 4;
    std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(from), static_cast<size_t>(side) * 4,
                out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(side) * 4));
  }
  return Image::withPixels(side, side, std::move(out), image->scale(), image->name());
}

void ImagePickerController::finishPicking(const std::vector<ImageRef>& images) {
  // The delegate may drop the last outside reference to the picker, so this one keeps it alive
  // until the call returns.
  auto keep = shared_from_this();
  // Set before the delegate is called, so it can read the crop from there; a pick without pictures
  // or without editing clears the previous crop.
  edited_ = editing_ && !images.empty() ? squareCrop(images.front()) : nullptr;
  auto d = delegate();
  if (!d) return;
  if (source_ == SourceType::Camera) {
    if (!images.empty()) d->imagePickerDidFinishPickingImage(*this, images.front());
    return;
  }
  std::vector<ImageRef> chosen = images;
  // A maximum of 0 or less sets no limit. Without multiple selection the next line still cuts the
  // list to one.
  if (maximum_ > 0 && chosen.size() > static_cast<size_t>(maximum_)) chosen.resize(static_cast<size_t>(maximum_));
  if (!multiple_ && chosen.size() > 1) chosen.resize(1);
  d->imagePickerDidFinishPickingAssets(*this, chosen);
}

// Mirrors the trimming in finishPicking, so the two must change together.
int ImagePickerController::mostPictures() const {
  if (source_ == SourceType::Camera || !multiple_) return 1;
  return maximum_ > 0 ? maximum_ : 0;
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->imagePickerDidCancel(*this);
}

}  // namespace ui
