#include "platform/ui/ImagePickerController.h"

namespace ui {

namespace {
std::map<ImagePickerController::SourceType, bool>& unavailable() {
  static std::map<ImagePickerController::SourceType, bool> sources;
  return sources;
}
}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType source) { return !unavailable()[source]; }

void ImagePickerController::setSourceTypeAvailable(SourceType source, bool available) {
  unavailable()[source] = !available;
}

void ImagePickerController::resetSources() { unavailable().clear(); }

void ImagePickerController::finishPicking(const std::vector<ImageRef>& images) {
  auto keep = shared_from_this();
  auto d = delegate();
  if (!d) return;
  if (source_ == SourceType::Camera) {
    if (!images.empty()) d->imagePickerDidFinishPickingImage(*this, images.front());
    return;
  }
  std::vector<ImageRef> chosen = images;
  if (maximum_ > 0 && chosen.size() > static_cast<size_t>(maximum_)) chosen.resize(static_cast<size_t>(maximum_));
  if (!multiple_ && chosen.size() > 1) chosen.resize(1);
  d->imagePickerDidFinishPickingAssets(*this, chosen);
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate()) d->imagePickerDidCancel(*this);
}

}  // namespace ui
