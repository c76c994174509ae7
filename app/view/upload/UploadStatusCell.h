#pragma once

#include "service/ftp/FileUploadModel.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

// One item of the submission editor's attachment grid: an attachment (picture or video) with its
// upload state, or a bare image of the editor (the empty video slot, the add-picture item). A tap
// during the upload pauses or resumes the attachment's task in the upload service.
class UploadStatusCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kInterfaceFile = "UploadStatusCell";
  static constexpr const char* kShakeAnimationKey = "shakeAnimation";
  static constexpr double kShakeAngle = 0.04;
  static constexpr double kShakeDuration = 0.2;
  static constexpr const char* kWaitingText = "点击上传";
  static constexpr const char* kUploadingText = "点击暂停";
  static constexpr const char* kPausedText = "点击继续";
  static constexpr const char* kDoneText = "已完成";
  static constexpr const char* kFailedText = "失败 点击重试";

  // The cell height for a screen class of the device (1 and 2 → 100, 3 → 114, larger → 124).
  static int heightForResolution(unsigned resolution);
  // The text of a file size: kilobytes up to 1 MiB, mebibytes above.
  static std::string sizeText(int64_t bytes);
  // Where a video's thumbnail lies beside it: the path before ".mp4", then ".jpg".
  static std::string thumbnailPath(const std::string& videoPath);

  void awakeFromNib() override;

  void updateCell(const FileUploadModelRef& model, const ui::ImageRef& image, bool isKeepIntact);
  void showUploadStatus();
  void updatePercent(float fraction);
  void showFinishStatus();
  void showErrorStatus();
  void startOrPause();
  void shake();
  void unShake();

  const FileUploadModelRef& model() const { return model_; }
  bool isPause() const { return isPause_; }
  int uploadStatusCellHeight() const { return uploadStatusCellHeight_; }

  std::shared_ptr<ui::View> imgCollView;
  std::shared_ptr<ui::View> statusView;
  std::shared_ptr<ui::Label> statusLabel;
  std::shared_ptr<ui::Label> percentLabel;
  std::shared_ptr<ui::Label> fileSizeLabel;
  std::shared_ptr<ui::ImageView> videoBsImageView;
  std::shared_ptr<ui::ImageView> deleteBsImageView;

 private:
  FileUploadModelRef model_;
  bool isPause_ = false;
  int uploadStatusCellHeight_ = 100;
};
