#pragma once

#include "lib/DataCenter/models/upload/ChoiceChannelsModel.h"
#include "lib/DataCenter/models/upload/GetConfigModel.h"
#include "service/ftp/ActivitesStoreModel.h"
#include "service/ftp/FTPServiceDelegate.h"
#include "service/ftp/FileUploadModel.h"
#include "view/common/AlertModalView.h"
#include "view/common/AlertModalViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/upload/VideoRecordDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UploadStatusCell;

// The screen on which a reader writes a submission: title, body, channel, pictures and one
// recorded video. Attachments upload over FTP as stored tasks; when all are up the submission is
// posted with their remote paths.
class ShotEditController : public BaseViewController,
                           public FTPServiceDelegate,
                           public VideoRecordDelegate,
                           public AlertModalViewDelegate,
                           public ui::ActionSheetDelegate,
                           public ui::ImagePickerControllerDelegate,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegate,
                           public ui::TextViewDelegate,
                           public ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ShotEditController";
  static constexpr const char* kTitle = "随手拍";
  static constexpr const char* kCellIdentifier = "topCollIdentifier";
  static constexpr const char* kVideoSlotImage = "ac_video";
  static constexpr const char* kAddPictureImage = "ac_image";
  static constexpr const char* kImageDirectory = "imageDirectory";
  static constexpr const char* kVideoDirectory = "videoDirectory";
  static constexpr const char* kConfigAction = "api/common/config";
  static constexpr const char* kPostAction = "api/article/post/";
  static constexpr const char* kWaitText = "请等待上传完成后再试";
  // "提交" with an attachment whose upload failed: waiting will not finish it.
  static constexpr const char* kUploadFailedText = "有附件上传失败，请点击重试";
  static constexpr const char* kPostedText = "发布成功";
  // "提交" of a post sent before whose answer never came, while the station's list of the reader's
  // submissions cannot be read: posting blind could make it twice.
  static constexpr const char* kLookFailedText = "无法确认上次提交是否已发布，请稍后再试";
  static constexpr int64_t kPictureSheetTag = 201;
  static constexpr int64_t kVideoSheetTag = 202;
  static constexpr int64_t kKeepOrDiscardTag = 101;
  // The keep-or-discard choice offered by back once an upload has failed: button 0 discards, 1 keeps.
  static constexpr const char* kKeepOrDiscardText = "有附件上传失败，是否保留本次投稿，稍后再传？";
  static constexpr const char* kDiscardTitle = "放弃";
  static constexpr const char* kKeepTitle = "保留";
  // Opening the editor with a kept manuscript offers it (tag kContinueTag): button 0 discards it,
  // 1 goes on with its title, text and attachments.
  static constexpr int64_t kContinueTag = 102;
  static constexpr const char* kContinueText = "你有一份未完成的投稿，是否继续编辑？";
  static constexpr const char* kContinueTitledText = "你有一份未完成的投稿“%@”，是否继续编辑？";
  static constexpr const char* kContinueTitle = "继续";
  // The offer of a manuscript whose post was sent and never answered (the program ended first):
  // the station may or may not have it.
  static constexpr const char* kUnconfirmedText = "你上次提交的投稿未收到发布确认，可能没有发布成功，是否继续编辑？";
  static constexpr const char* kUnconfirmedTitledText =
      "你上次提交的投稿“%@”未收到发布确认，可能没有发布成功，是否继续编辑？";
  static constexpr double kUploadAreaHeight = 40;
  static constexpr double kBottomAreaHeight = 84;
  // The pause between "发布成功" and closing, so the success can be read.
  static constexpr double kCloseDelay = 0.5;
  static constexpr double kJpegQuality = 1.0;

  // An item of the attachment grid: an attachment, or one of the editor's own images (the empty
  // video slot first, the add-picture item last).
  struct Item {
    FileUploadModelRef file;
    ui::ImageRef image;
  };

  ShotEditController() : BaseViewController(kInterfaceFile) {}
  ~ShotEditController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backBtnPre(ui::Control* sender) override;
  // While an upload runs, back (the button or the pan) waits for it; once one has failed, it offers
  // the keep-or-discard choice instead.
  bool mayGoBack() override;

  void doSomethingDidFinish(std::function<void()> block) { didFinishShotCommitBlock_ = std::move(block); }

  // Actions of the interface file and the bar.
  void choiceType(ui::Control* sender);
  void ruleButtonClick(ui::Control* sender);
  void upload(ui::Control* sender);
  // The "提交" button: the checks, then the post.
  void onDidTouchSubmit(ui::Control* sender);

  void reloadView();
  // Keeps a picked picture in the media folder and adds it; why it could not be added, or none.
  std::optional<std::string> saveImage(const ui::ImageRef& image);
  // Adds the picked pictures; one alert names each that could not be added, and why.
  void addPickedPictures(const std::vector<ui::ImageRef>& images);
  // The chosen category goes with the manuscript, so going on with it later keeps it.
  void keepCategory();
  void restoreCategory(const ActivitesStoreModel& kept);
  void handleTap(int64_t position);
  void handleLongPress();
  void deleteAttachment(int64_t position);

  // The delete dialog's confirm button.
  void onDidTouchSubmit() override;
  void onDidTouchCancel() override {}

  void didCompletePercent(float percent, const std::string& taskId) override;
  void didCompleteUploadRequest(const std::string& taskId) override;
  void didFailRequest(const std::string& taskId) override;
  void videoInfo(const std::shared_ptr<VideoInfo>& info) override;

  void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerDidFinishPickingImage(ui::ImagePickerController& picker, const ui::ImageRef& image) override;
  void imagePickerDidFinishPickingAssets(ui::ImagePickerController& picker,
                                         const std::vector<ui::ImageRef>& images) override;
  void imagePickerDidCancel(ui::ImagePickerController& picker) override;

  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) override {
    return static_cast<int64_t>(files_.size());
  }
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collection, const ui::IndexPath& path) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override {
    return ui::EdgeInsets{};
  }
  std::optional<double> collectionViewMinimumLineSpacingForSection(ui::CollectionView&, int64_t) override { return 0; }
  std::optional<double> collectionViewMinimumInteritemSpacingForSection(ui::CollectionView&, int64_t) override {
    return 0;
  }
  void textViewDidChange(ui::TextView& textView) override;
  void titleDidChange(ui::Control* sender);
  // The keep-or-discard choice for the manuscript (tag kKeepOrDiscardTag), and the offer of a kept
  // one (tag kContinueTag).
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t buttonIndex) override;

  // What the editor holds.
  const std::vector<Item>& files() const { return files_; }
  const ActivitesStoreModel& activitesStoreModel() const { return activitesStoreModel_; }
  const std::shared_ptr<GetConfigModel>& shotConfigModel() const { return shotConfigModel_; }
  const std::shared_ptr<ChoiceChannelsModel>& choiceChannelsModel() const { return choiceChannelsModel_; }
  int32_t collectionViewCellHeight() const { return collectionViewCellHeight_; }
  bool isShakeing() const { return isShakeing_; }
  bool isUploading() const { return isUploading_; }
  bool isTouchUpload() const { return isTouchUpload_; }
  int64_t currentTag() const { return currentTag_; }
  const std::shared_ptr<AlertModalView>& alertView() const { return alertView_; }
  // The parameters of the post as they stand.
  Json postParameters() const;

  // Outlets of the interface file.
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> topColView, middleView, bottomView;
  std::shared_ptr<ui::CollectionView> collectionView;
  std::shared_ptr<ui::Label> noticeLabel;
  std::shared_ptr<ui::TextField> titleField;
  std::shared_ptr<ui::TextView> contentTextView;
  std::shared_ptr<ui::View> uploadBtnView;
  std::shared_ptr<ui::Button> uploadBtn, submitBtn, choiceTypeButton, ruleButton;
  std::shared_ptr<ui::View> ruleBgView;
  std::shared_ptr<ui::TextField> choiceTypeTf;
  double collectionHeightConstraint = 0, topColViewHeightConstraint = 0, middleViewHeightConstraint = 0,
         bottomViewHeightConstraint = kBottomAreaHeight;

 private:
  void setup();
  void setupNav();
  void requestConfig(bool thenSubmit);
  void runChecksAndPost();
  void post();
  void layoutAreas();
  void openRecorder();
  void openPicker(ui::ImagePickerController::SourceType source);
  void push(const ui::ViewControllerRef& screen);
  // The attachments in grid order (the video first).
  std::vector<FileUploadModelRef> attachments() const;
  bool hasUnfinishedAttachment() const;
  bool hasFailedAttachment() const;
  // The cells show the upload states once the upload service reports on an attachment.
  void showServiceUpload();
  std::optional<size_t> positionOfTask(const std::string& taskId) const;
  UploadStatusCell* cellAt(size_t position) const;
  void later(std::function<void(ShotEditController&)> work);
  // The manuscript is stored as it is typed: a process ended at any moment loses no word of it.
  void storeTypedText();
  void offerKeptManuscript();
  // A post sent whose answer never came: what the station's list of the reader's own submissions
  // is searched for before it is offered or posted again.
  struct UnansweredPost {
    std::string title, channelId;
    int64_t time = 0;
  };
  static UnansweredPost unansweredPostOf(const ActivitesStoreModel& manuscript);
  // Asks the station's list of the reader's own submissions whether it holds the post; `found` is
  // none when the list could not be read. Answers whether or not the editor is still there.
  static void lookForPost(const UnansweredPost& post, std::function<void(std::optional<bool> found)> answer);
  // The kept manuscript is offered, unless it is a post the station has after all: that one is
  // posted, and the next kept manuscript, if any, goes the same way.
  void offerKeptManuscriptUnlessPosted();
  // The kept manuscript that the station has: stored as posted, and the editor goes on afresh.
  void keptManuscriptWasPosted();
  // Goes on with the kept manuscript: its text, its attachments, and the uploads it had started.
  void continueManuscript(const ActivitesStoreModel& kept);
  // The post is on the station: said, and the editor closes.
  void postAnswered();

  std::vector<Item> files_;
  ActivitesStoreModel activitesStoreModel_;
  // A manuscript kept from an earlier editor, offered until the reader answers.
  ActivitesStoreModel keptManuscript_;
  // The unanswered post the editor went on with: looked for again before it is posted anew.
  std::optional<UnansweredPost> unansweredPost_;
  std::shared_ptr<GetConfigModel> shotConfigModel_;
  std::shared_ptr<ChoiceChannelsModel> choiceChannelsModel_;
  int32_t collectionViewCellHeight_ = 100;
  bool isShakeing_ = false;
  bool isUploading_ = false;
  bool isTouchUpload_ = false;
  bool uploadAreaAdded_ = false;
  int64_t currentTag_ = 0;
  std::function<void()> didFinishShotCommitBlock_;
  std::shared_ptr<AlertModalView> alertView_;
  std::shared_ptr<ui::Button> rightBtn_;
};
