#pragma once

#include "view/common/BaseViewController.h"
#include "view/upload/ShotRecords.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AutoZoomImageView;
class VideoView;

// The verdict of the review with its message (hidden while under review).
class ShotDetailTopCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "topshot";
  ShotDetailTopCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<ShotDetailTopCell> make();
  void build();
  void reSetCellWithDet(const ShotDetailModel* detail, const ShotFilesDetailModel* file, const ui::IndexPath& path,
                        bool isShow);
  std::shared_ptr<ui::Label> titleLabel, isUseLabel;
  std::shared_ptr<ui::ImageView> isUseimageView;
};

// Title, channel, time and review state.
class ShotDetailTitieCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "titleshot";
  ShotDetailTitieCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<ShotDetailTitieCell> make();
  void build();
  void reSetCellWithDet(const ShotDetailModel* detail, const ShotFilesDetailModel* file, const ui::IndexPath& path);
  std::shared_ptr<ui::Label> timeLabel, channelLabel, isUseLabel, titleLabel;
};

class ShotDetailVideoCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "videoshot";
  ShotDetailVideoCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<ShotDetailVideoCell> make();
  void build();
  std::shared_ptr<ui::View> bgView;
};

class ShotDetailImageCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "imageshot";
  ShotDetailImageCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<ShotDetailImageCell> make();
  void build();
  std::shared_ptr<ui::ImageView> imageView;
  double imageViewHeightConstraint = 0;
};

class ShotDetailContentCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "contentshot";
  ShotDetailContentCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<ShotDetailContentCell> make();
  void build();
  void reSetCellWithDet(const ShotDetailModel* detail, const ShotFilesDetailModel* file, const ui::IndexPath& path);
  std::shared_ptr<ui::Label> contentLabel;
};

// One of the user's own submissions: verdict, title, video, first picture and body.
class MyShotDetaViewController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::AlertViewDelegate {
 public:
  static constexpr const char* kMissingAddressTitle = "提示!";
  static constexpr const char* kMissingAddressMessage = "视频播放地址不存在,需要重新加载？";
  static constexpr const char* kPlaceholder = "news_bj_3";
  static constexpr double kHeaderHeight = 15;

  MyShotDetaViewController() : BaseViewController("") {}

  const std::string& article_id() const { return article_id_; }
  void setArticle_id(std::string id) { article_id_ = std::move(id); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void loadRequest();
  void loadVideoURL();
  void setTableViewRowNumber();
  void creatTableView();
  void playVideoButtonClick(ui::Control* sender);

  // The verdict, title and body rows for texts measuring `h` (their line spacing adds 10 pt per line).
  static double verdictRowHeight(double h) { return h + h / 18 * 10 + 50; }
  static double titleRowHeight(double h) { return h + 40; }
  static double bodyRowHeight(double h) { return h + h / 21 * 10 + 20; }
  // Section heights for a screen of width `w`.
  double rowHeight(int64_t section, double w) const;
  double headerHeight(int64_t section) const;

  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t buttonIndex) override;
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 5; }
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return 1; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override { return headerHeight(section); }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  const std::shared_ptr<ShotDetailModel>& shotDetailModel() const { return shotDetailModel_; }
  const std::vector<std::shared_ptr<ShotFilesDetailModel>>& dataFilesArray() const { return dataFilesArray_; }
  const std::optional<std::string>& videoUrl() const { return videoUrl_; }
  bool isShowTop() const { return isShowTop_; }
  bool isShowVideo() const { return isShowVideo_; }
  bool isShowImage() const { return isShowImage_; }
  const std::shared_ptr<ui::TableView>& detailTableView() const { return detailTableView_; }
  const std::shared_ptr<ui::Button>& playerButton() const { return playerButton_; }

 private:
  const ShotFilesDetailModel* firstFileOfKind(const char* kind) const;

  std::string article_id_;
  std::shared_ptr<ShotDetailModel> shotDetailModel_;
  std::vector<std::shared_ptr<ShotFilesDetailModel>> dataFilesArray_;
  std::optional<std::string> videoUrl_;
  bool isShowTop_ = false, isShowVideo_ = false, isShowImage_ = false;
  std::shared_ptr<ui::TableView> detailTableView_;
  std::shared_ptr<ui::Button> playerButton_;
  std::shared_ptr<ui::ImageView> playIcon_;
  std::shared_ptr<AutoZoomImageView> coverView_;
};

// Plays a submission's video in the inline player, with the submission control bar.
class MyShotDetailVideoController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "MyShotDetailVideoController";
  MyShotDetailVideoController() : BaseViewController(kInterfaceFile) {}

  const std::string& videoUrlString() const { return videoUrlString_; }
  void setVideoUrlString(std::string url) { videoUrlString_ = std::move(url); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void backClick(ui::Control* sender);
  void backBtnPre(ui::Control* sender) override;

  const std::shared_ptr<VideoView>& videoView() const { return videoView_; }

  // Outlets of the interface file.
  std::shared_ptr<ui::View> bgView;
  double bgViewHeightConstraint = 0;

 private:
  void creatVideoView();
  void stopPlayer();

  std::string videoUrlString_;
  std::shared_ptr<VideoView> videoView_;
};
