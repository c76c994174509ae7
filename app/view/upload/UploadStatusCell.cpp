/*
 * Builds and drives one grid item that shows a picture or video under a half-transparent upload
 * overlay. The builder makes the views, awakeFromNib lays them out for the screen, and updateCell
 * fills them from a model or a bare image and hides the overlay. showUploadStatus then brings the
 * overlay back in the words of the model's status, and the percent, finish and error methods
 * adjust it while the upload runs. isPause_ ties these together: it is true when the next
 * startOrPause is to start the upload, and false when it is to pause it.
 */
#include "view/upload/UploadStatusCell.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "service/ftp/FTPService.h"
#include "view/common/AutoZoomImageView.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransformProduct.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t kStatusWaiting = 1, kStatusUploading = 2, kStatusPaused = 3, kStatusDone = 4, kStatusFailed = 5;
constexpr double kBadgeSize = 20;
constexpr double kStatusLabelY = 25;
constexpr double kBottomLabelHeight = 18;

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Tests the first four characters, so "https" addresses match too. Everything else is taken as a
// path below the media folder.
bool isRemote(const std::string& path) { return path.rfind("http", 0) == 0; }

std::shared_ptr<ui::Label> overlayLabel(double size, ui::TextAlignment alignment) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(alignment);
  return label;
}

// The frames given here are provisional, since awakeFromNib sets them again; of the badges it
// keeps the width and height. The order of the subviews matters: overlay above picture, badges
// above overlay.
ui::Nib::Objects buildUploadStatusCell(ui::Responder*) {
  auto cell = std::make_shared<UploadStatusCell>();
  const double w = ui::Screen::mainBounds().width() / 3;
  cell->setFrame(ui::Rect(0, 0, w, 100));
  cell->contentView().setFrame(cell->bounds());
  cell->imgCollView = std::make_shared<ui::View>();
  cell->imgCollView->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
  cell->statusView = std::make_shared<ui::View>();
  cell->statusView->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  cell->statusLabel = overlayLabel(14, ui::TextAlignment::Center);
  cell->percentLabel = overlayLabel(11, ui::TextAlignment::Left);
  cell->fileSizeLabel = overlayLabel(11, ui::TextAlignment::Right);
  for (const auto& label : {cell->statusLabel, cell->percentLabel, cell->fileSizeLabel})
    cell->statusView->addSubview(label);
  cell->videoBsImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kBadgeSize, kBadgeSize));
  cell->videoBsImageView->setImage(ui::Image::named("ac_video_badge"));
  cell->deleteBsImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kBadgeSize, kBadgeSize));
  cell->deleteBsImageView->setImage(ui::Image::named("ac_delete_badge"));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           cell->imgCollView, cell->statusView, cell->videoBsImageView, cell->deleteBsImageView})
    cell->contentView().addSubview(v);
  return {cell};
}

}  // namespace

int UploadStatusCell::heightForResolution(unsigned resolution) {
  if (resolution <= 2) return 100;
  if (resolution == 3) return 114;
  return 124;
}

std::string UploadStatusCell::sizeText(int64_t bytes) {
  constexpr int64_t kMebibyte = 1024 * 1024;
  // Exactly 1048576 bytes still reads "1024.0KB"; 1572864 bytes reads "1.5M".
  if (bytes <= kMebibyte) return formatted("%.1fKB", static_cast<double>(bytes) / 1024);
  return formatted("%.1fM", static_cast<double>(bytes) / kMebibyte);
}

std::string UploadStatusCell::thumbnailPath(const std::string& videoPath) {
  // Cuts at the first ".mp4" in the path: "a/b.mp4" gives "a/b.jpg". A path without it just gets
  // ".jpg" appended.
  const auto at = videoPath.find(".mp4");
  return (at == std::string::npos ? videoPath : videoPath.substr(0, at)) + ".jpg";
}

void UploadStatusCell::awakeFromNib() {
  ui::CollectionViewCell::awakeFromNib();
  const double screenWidth = ui::Screen::mainBounds().width();
  uploadStatusCellHeight_ = heightForResolution(DeviceResolution::currentResolution());
  // On a screen 320 wide with cell height 100: w = floor(96.67) = 96, h = floor(82.6) = 82, y =
  // floor(18 / 2) = 9.
  const double w = std::floor(screenWidth / 3 - 10);
  const double h = std::floor(w / 1.162);
  const double y = std::floor((uploadStatusCellHeight_ - h) / 2);
  const ui::Rect box(5, y, w, h);
  imgCollView->setFrame(box);
  imgCollView->setClipsToBounds(true);
  statusView->setFrame(box);
  statusLabel->setFrame(ui::Rect(0, kStatusLabelY, w, 20));
  const double half = w / 2;
  percentLabel->setFrame(ui::Rect(4, h - kBottomLabelHeight, half - 4, kBottomLabelHeight));
  // Starts at the middle, where the percentage ends, and stops 4 points before the right edge,
  // mirroring the left margin of the percentage.
  fileSizeLabel->setFrame(ui::Rect(half, h - kBottomLabelHeight, w - half - 4, kBottomLabelHeight));
  for (const auto& badge : {videoBsImageView, deleteBsImageView}) {
    const ui::Rect f = badge->frame();
    // Puts the badge's right edge 5 points inside a third of the screen, level with the top of the
    // picture.
    badge->setFrame(ui::Rect(screenWidth / 3 - f.width() - 5, y, f.width(), f.height()));
    badge->setHidden(true);
  }
  statusView->setHidden(true);
}

// Resets everything a reused cell may still show, then fills it. A given image takes precedence
// over the model's file, but the model is kept either way, so later status calls and taps still
// reach it. The overlay stays hidden until showUploadStatus or updatePercent shows it.
void UploadStatusCell::updateCell(const FileUploadModelRef& model, const ui::ImageRef& image, bool isKeepIntact) {
  isPause_ = false;
  model_ = model;
  statusView->setHidden(true);
  videoBsImageView->setHidden(true);
  deleteBsImageView->setHidden(true);
  while (!imgCollView->subviews().empty()) imgCollView->subviews().back()->removeFromSuperview();
  const ui::Rect box(0, 0, imgCollView->frame().width(), imgCollView->frame().height());
  if (image) {
    // An image to be kept intact goes into a plain image view; others go through the zooming view
    // that attachments use as well.
    if (isKeepIntact) {
      auto plain = std::make_shared<ui::ImageView>(box);
      plain->setImage(image);
      imgCollView->addSubview(plain);
    } else {
      auto zoom = AutoZoomImageView::initWithFrame(box);
      zoom->setType(2);
      imgCollView->addSubview(zoom);
      zoom->setImage(image);
    }
    return;
  }
  if (!model_) return;
  auto zoom = AutoZoomImageView::initWithFrame(box);
  zoom->setType(2);
  imgCollView->addSubview(zoom);
  const std::string path = model_->filePath.value_or("");
  const std::string media = NetService::getFilePath("");
  if (model_->fileType == 2) {
    // A remote video's own address is handed to the image view, while a local one is shown by the
    // ".jpg" lying beside it.
    if (isRemote(path))
      zoom->setImageUrl(path, ui::Image::named("ac_placeholder"));
    else
      zoom->setImage(ui::Image::withContentsOfFile(foundation::paths::join(media, thumbnailPath(path))));
    videoBsImageView->setHidden(false);
  } else if (isRemote(path)) {
    zoom->setImageUrl(path, ui::Image::named("ac_placeholder"));
  } else {
    zoom->setImage(ui::Image::withContentsOfFile(foundation::paths::join(media, path)));
  }
  // A failed upload shows no percentage: "100%" over "失败 点击重试" reads as sent.
  percentLabel->setText(model_->status == kStatusFailed
                            ? std::string()
                            : formatted("%.0f%%", static_cast<double>(model_->percent) * 100));
  fileSizeLabel->setText(sizeText(model_->fileSize));
}

// Needs the model set by updateCell. Besides the wording it sets isPause_, which decides what the
// next tap does: waiting, paused and failed uploads start, a running one pauses. A finished upload
// loses both figures; a failed one keeps its size.
void UploadStatusCell::showUploadStatus() {
  statusView->setHidden(false);
  if (!model_) return;
  switch (model_->status) {
    case kStatusWaiting:
      statusLabel->setText(kWaitingText);
      isPause_ = true;
      break;
    case kStatusUploading:
      statusLabel->setText(kUploadingText);
      isPause_ = false;
      break;
    case kStatusPaused:
      statusLabel->setText(kPausedText);
      isPause_ = true;
      break;
    case kStatusDone:
      statusLabel->setText(kDoneText);
      percentLabel->setText("");
      fileSizeLabel->setText("");
      isPause_ = false;
      break;
    case kStatusFailed:
      statusLabel->setText(kFailedText);
      percentLabel->setText("");
      isPause_ = true;
      break;
    // An unknown status leaves the wording and isPause_ as they were.
    default: break;
  }
}

// The figure can rise but not fall: with "38%" shown, a report of 0.378 gives 37.8 and is ignored.
// After a failure has blanked the label it reads as 0, so a retry can count up again.
void UploadStatusCell::updatePercent(float fraction) {
  if (statusView->isHidden()) statusView->setHidden(false);
  const double p = static_cast<double>(fraction) * 100;
  // The label's number, read the way a text-to-number conversion does ("37%" → 37, "" → 0).
  const double shown = std::strtod(percentLabel->text().c_str(), nullptr);
  if (p > shown) percentLabel->setText(formatted("%.0f%%", p));
}

void UploadStatusCell::showFinishStatus() {
  statusLabel->setText(kDoneText);
  // The status is written into the model itself, which makes startOrPause ignore further taps.
  if (model_) model_->status = kStatusDone;
}

void UploadStatusCell::showErrorStatus() {
  statusLabel->setText(kFailedText);
  // The file may be all sent and its completion refused: the percentage would still say 100%.
  percentLabel->setText("");
  isPause_ = true;
}

// Queues or withdraws the model's task and words the label at once, without waiting for the
// service. The label names what the next tap will do, so it changes together with isPause_.
void UploadStatusCell::startOrPause() {
  if (!model_ || model_->status == kStatusDone) return;
  if (isPause_) {
    FTPService::sharedInstance().enqueueTask(model_);
    statusLabel->setText(kUploadingText);
  } else {
    FTPService::sharedInstance().dequeueTask(model_);
    statusLabel->setText(kPausedText);
  }
  isPause_ = !isPause_;
}

void UploadStatusCell::shake() {
  deleteBsImageView->setHidden(false);
  auto animation = ui::Animation::basic("transform");
  const ui::Transform3D current = layer().transform;
  // Both ends are turned from the layer's current transform, so a transform already set is kept.
  // The cell swings 0.04 radians to each side, 0.2 seconds per direction because of autoreverses,
  // until unShake removes the animation by its key.
  animation.fromValue = ui::concat(ui::Transform3D::rotationZ(-kShakeAngle), current);
  animation.toValue = ui::concat(ui::Transform3D::rotationZ(kShakeAngle), current);
  animation.duration = kShakeDuration;
  animation.autoreverses = true;
  animation.repeatCount = ui::Animation::kRepeatForever;
  animation.removedOnCompletion = false;
  layer().addAnimation(animation, kShakeAnimationKey);
}

void UploadStatusCell::unShake() {
  layer().removeAnimationForKey(kShakeAnimationKey);
  deleteBsImageView->setHidden(true);
}

TVAPP_INTERFACE_REGISTRATIONS(UploadStatusCell) {
  ui::Nib::registerBuilder(UploadStatusCell::kInterfaceFile, buildUploadStatusCell);
}
