/*
 * Runs the form in which a user writes a submission, attaches a video and pictures, uploads them
 * and posts the result. The list files_ is the centre: the video slot stands first, the
 * add-picture slot last and the pictures between them. Picked media become waiting items recorded
 * with FTPService, which reports progress back by task id. Posting goes ahead once the text,
 * category and limits pass and the attachments are done. The work is mirrored in a stored
 * manuscript, so that an unfinished draft or an unanswered post can be offered again when the
 * editor opens.
 */
#include "view/upload/ShotEditController.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/models/upload/VideoInfo.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FTPService.h"
#include "view/common/AlertTool.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/OpenableScreens.h"
#include "view/common/PictureProblem.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ViewTool.h"
#include "view/upload/ChoiceCatagoryController.h"
#include "view/upload/LibraryService.h"
#include "view/upload/RuleStateController.h"
#include "view/upload/ShotPicture.h"
#include "view/upload/ShotRecords.h"
#include "view/upload/UploadStatusCell.h"
#include "view/upload/VideoPlayViewController.h"
#include "view/upload/VideoRecordingViewController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The checks for finished work compare with kShotDone alone, so waiting, uploading and failed
// attachments all count as unfinished.
constexpr int32_t kShotWaiting = 1, kShotUploading = 2, kShotDone = 4, kShotFailed = 5;
// These values are also sent to the server as the filetype of each posted file, so they cannot be
// renumbered here alone.
constexpr int32_t kShotPicture = 1, kShotVideo = 2;
constexpr double kShotFieldHeight = 44;
const ui::Color kShotLineColor = ui::Color::rgb255(232, 232, 232);
const ui::Color kShotGrey = ui::Color::rgb255(153, 153, 153);

// The format must hold exactly one conversion, and it must take an int. Text beyond 127 bytes is
// cut; a limit of 9 put into "最多支持上传%d张图片!" gives "最多支持上传9张图片!".
std::string shotFormatted(const char* format, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::shared_ptr<ui::View> shotLine(double y, double width) {
  auto line = std::make_shared<ui::View>(ui::Rect(0, y, width, 0.5));
  line->setBackgroundColor(kShotLineColor);
  return line;
}

// Builds the views in code and stores them in the editor's public members, which the rest of the
// class uses without null checks in most places. An owner of another class gets just the grey root
// view, because there are no members to fill.
ui::Nib::Objects buildShotEdit(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
  auto* editor = dynamic_cast<ShotEditController*>(owner);
  if (!editor) return {root};

  editor->scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, screen.height() - 64));
  root->addSubview(editor->scrollView);

  editor->topColView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 100));
  editor->topColView->setBackgroundColor(ui::Color::white());
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  editor->collectionView = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, w, 100), layout);
  editor->collectionView->setBackgroundColor(ui::Color::white());
  // The collection does not scroll by itself: reloadView makes it tall enough for its rows, and
  // the outer scroll view moves the whole form.
  editor->collectionView->setScrollEnabled(false);
  editor->topColView->addSubview(editor->collectionView);
  editor->scrollView->addSubview(editor->topColView);

  // The frames of the three areas are starting values. When setup calls layoutAreas, they are
  // placed again from the height constraints.
  editor->middleView = std::make_shared<ui::View>(ui::Rect(0, 100, w, 200));
  editor->middleView->setBackgroundColor(ui::Color::white());
  editor->titleField = std::make_shared<ui::TextField>(ui::Rect(15, 0, w - 30, kShotFieldHeight));
  editor->titleField->setPlaceholder("请输入标题");
  editor->titleField->setFont(ui::Font::systemFont(16));
  editor->middleView->addSubview(shotLine(0, w));
  editor->middleView->addSubview(editor->titleField);
  editor->middleView->addSubview(shotLine(kShotFieldHeight, w));
  editor->contentTextView = std::make_shared<ui::TextView>(ui::Rect(10, kShotFieldHeight + 5, w - 20, 150));
  editor->contentTextView->setFont(ui::Font::systemFont(15));
  editor->contentTextView->setAccessibilityIdentifier("contentTextView");
  editor->middleView->addSubview(editor->contentTextView);
  editor->noticeLabel = std::make_shared<ui::Label>(ui::Rect(15, kShotFieldHeight + 13, w - 30, 20));
  editor->noticeLabel->setText("请输入正文内容");
  editor->noticeLabel->setFont(ui::Font::systemFont(15));
  editor->noticeLabel->setTextColor(kShotGrey);
  // The label lies over the text view as its placeholder. With interaction off, a touch on the
  // hint reaches the text view below and starts typing.
  editor->noticeLabel->setUserInteractionEnabled(false);
  editor->middleView->addSubview(editor->noticeLabel);
  editor->scrollView->addSubview(editor->middleView);

  editor->bottomView = std::make_shared<ui::View>(ui::Rect(0, 300, w, ShotEditController::kBottomAreaHeight));
  editor->bottomView->setBackgroundColor(ui::Color::white());
  editor->choiceTypeTf = std::make_shared<ui::TextField>(ui::Rect(80, 0, w - 95, kShotFieldHeight));
  editor->choiceTypeTf->setPlaceholder("请选择分类");
  editor->choiceTypeTf->setTextAlignment(ui::TextAlignment::Right);
  // The field only displays the chosen name. It covers part of choiceTypeButton, so it must let
  // touches through for the whole row to open the category list.
  editor->choiceTypeTf->setUserInteractionEnabled(false);
  editor->choiceTypeButton = std::make_shared<ui::Button>(ui::Rect(0, 0, w, kShotFieldHeight));
  editor->choiceTypeButton->setTitle(std::string("分类"), ui::ControlStateNormal);
  editor->choiceTypeButton->setTitleColor(ui::Color::rgb255(68, 68, 68), ui::ControlStateNormal);
  editor->choiceTypeButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  editor->choiceTypeButton->setContentEdgeInsets(ui::EdgeInsets{0, 15, 0, 0});
  editor->choiceTypeButton->addTarget(editor, &ShotEditController::choiceType, ui::ControlEventTouchUpInside);
  editor->bottomView->addSubview(editor->choiceTypeButton);
  editor->bottomView->addSubview(editor->choiceTypeTf);
  editor->bottomView->addSubview(shotLine(kShotFieldHeight, w));
  editor->ruleBgView = std::make_shared<ui::View>(ui::Rect(0, kShotFieldHeight, w, 40));
  editor->ruleButton = std::make_shared<ui::Button>(ui::Rect(w - 100, 0, 90, 40));
  editor->ruleButton->setTitle(std::string("规则说明"), ui::ControlStateNormal);
  editor->ruleButton->setTitleColor(ui::Color::rgb255(0, 122, 255), ui::ControlStateNormal);
  editor->ruleButton->titleLabel().setFont(ui::Font::systemFont(14));
  editor->ruleButton->addTarget(editor, &ShotEditController::ruleButtonClick, ui::ControlEventTouchUpInside);
  editor->ruleBgView->addSubview(editor->ruleButton);
  editor->bottomView->addSubview(editor->ruleBgView);
  editor->submitBtn = std::make_shared<ui::Button>(ui::Rect(15, 0, w - 30, 40));
  editor->submitBtn->setTitle(std::string("提交"), ui::ControlStateNormal);
  editor->bottomView->addSubview(editor->submitBtn);
  editor->scrollView->addSubview(editor->bottomView);

  // Built here but not added to any parent. reloadView puts it under the attachments once there is
  // one, and takes it away again when there is none.
  editor->uploadBtnView = std::make_shared<ui::View>(ui::Rect(0, 0, w, ShotEditController::kUploadAreaHeight));
  editor->uploadBtnView->setBackgroundColor(ui::Color::white());
  editor->uploadBtn = std::make_shared<ui::Button>(ui::Rect(15, 5, w - 30, 30));
  editor->uploadBtn->setTitle(std::string("上传附件"), ui::ControlStateNormal);
  editor->uploadBtn->setTitleColor(ui::Color::rgb255(68, 68, 68), ui::ControlStateNormal);
  editor->uploadBtn->titleLabel().setFont(ui::Font::systemFont(15));
  editor->uploadBtn->addTarget(editor, &ShotEditController::upload, ui::ControlEventTouchUpInside);
  editor->uploadBtnView->addSubview(editor->uploadBtn);
  return {root};
}

}  // namespace

// The observer added in setupNav captures a plain this pointer, so it has to be removed before the
// object goes; otherwise the next keyboard notification would run on freed memory.
ShotEditController::~ShotEditController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this, ui::Keyboard::kWillHideNotification);
}

// Runs work on a later turn of the main loop. Only a weak pointer waits in the queue, so work is
// dropped if the editor has gone by then, and the locked pointer keeps it alive while work runs.
// The editor must already be owned by a shared pointer when this is called.
void ShotEditController::later(std::function<void(ShotEditController&)> work) {
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  foundation::RunLoop::main().post([weak, work = std::move(work)] {
    if (auto self = weak.lock()) work(*self);
  });
}

void ShotEditController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setup();
  setupNav();
  requestConfig(false);
  // The check uses what setup has just read from the store. Putting the offer off by a turn lets
  // the view finish loading before an alert can appear over it.
  if (keptManuscript_) later([](ShotEditController& self) { self.offerKeptManuscriptUnlessPosted(); });
}

// Collects what is needed to recognise the post in the server's list: title, channel and time. The
// stored category JSON decides the channel; the numeric id is used when that text is not a JSON
// object, so an id of 12 becomes "12". If neither is there, channelId stays empty and lookForPost
// does not compare channels.
ShotEditController::UnansweredPost ShotEditController::unansweredPostOf(const ActivitesStoreModel& manuscript) {
  UnansweredPost post{manuscript.title().value_or(""), "", manuscript.time()};
  if (auto channel = foundation::parseJson(manuscript.category().value_or("")); channel && channel->is_object())
    post.channelId = foundation::jsonString(*channel, "channel_id");
  else if (manuscript.categoryId() != 0)
    post.channelId = std::to_string(manuscript.categoryId());
  return post;
}

// Looks through the first page of the user's list, in all review states, for a row that fits the
// post. The answer has three values: true for a match, false when the list was read and nothing
// fitted, and no value when the list could not be read. Callers must keep the last two apart,
// because only false says that the list was seen.
void ShotEditController::lookForPost(const UnansweredPost& post,
                                     std::function<void(std::optional<bool> found)> answer) {
  // A post is made after its manuscript; a day's leeway lets a device clock set wrong find it still.
  constexpr int64_t kClockLeeway = 86400;
  const Json parameters = {
      {"page", "1"}, {"pagesize", shot_records::kPageSize}, {"article_status", shot_records::kAllStates}};
  ShotService::sharedInstance().requestWithInfo(
      parameters, shot_records::kListAction, "POST",
      [post, answer](const ResponseModel& reply) {
        if (reply.code() != 0 || !reply.data().is_object()) return answer(std::nullopt);
        const auto page = BaseModel::make<ShotListModel>(reply.data());
        if (!page->list.is_array()) return answer(std::nullopt);
        for (const auto& row : shot_records::rowsOf(*page)) {
          if (row->article_title.value_or("") != post.title) continue;
          // A row without a channel id takes the post's own id for the comparison and so passes;
          // only a row that names a different channel is skipped.
          if (!post.channelId.empty() && row->channel_id.value_or(post.channelId) != post.channelId) continue;
          const auto added = foundation::integerValue(row->article_addtime.value_or(""));
          // A time of 0 rules nothing out. For a manuscript time of 1000000, a row added at 913600
          // is still accepted, since 913600 + 86400 is not below it, while 913599 is skipped.
          if (added != 0 && added + kClockLeeway < post.time) continue;
          return answer(true);
        }
        answer(false);
      },
      [answer](const std::string&) { answer(std::nullopt); });
}

// Only a manuscript whose post got no answer needs the server's list. One in any other state is
// offered at once, without a request.
void ShotEditController::offerKeptManuscriptUnlessPosted() {
  if (!keptManuscript_) return;
  if (keptManuscript_.status() != ActivitesStoreModel::kPostUnanswered) return offerKeptManuscript();
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  // This copy identifies the manuscript the request was made for. If the reader has decided about
  // it, or another has taken its place before the reply comes, the comparison below fails and the
  // late answer is ignored.
  const ActivitesStoreModel kept = keptManuscript_;
  // Offered when the list cannot be read: the sentence says the post may not have gone.
  lookForPost(unansweredPostOf(kept), [weak, kept](std::optional<bool> found) {
    auto self = weak.lock();
    if (!self || self->keptManuscript_ != kept) return;
    if (found.value_or(false))
      self->keptManuscriptWasPosted();
    else
      self->offerKeptManuscript();
  });
}

// Closes a manuscript that the server already lists and moves on to the next one kept. Together
// with offerKeptManuscriptUnlessPosted it works through the kept manuscripts until one has to be
// offered or none is left; only then is a new one created. The status is stored first, so the
// store already has this one as posted when asked for the next.
void ShotEditController::keptManuscriptWasPosted() {
  ActivitesStoreModel(keptManuscript_).setStatus(ActivitesStoreModel::kPosted);
  ActivitiesStoreService::sharedInstance().storeChange();
  keptManuscript_ = ActivitiesStoreService::sharedInstance().keptManuscript();
  if (keptManuscript_) return offerKeptManuscriptUnlessPosted();
  activitesStoreModel_ = ActivitiesStoreService::sharedInstance().createActivities();
}

// Picks one of four sentences, by whether there is a title and whether a post is unanswered, and
// puts the title in place of "%@". The order of the buttons matters: alertViewClickedButtonAtIndex
// takes index 1 as continue and anything else as discard.
void ShotEditController::offerKeptManuscript() {
  const std::string title = keptManuscript_.title().value_or("");
  const bool unanswered = keptManuscript_.status() == ActivitesStoreModel::kPostUnanswered;
  const std::string text =
      title.empty() ? (unanswered ? kUnconfirmedText : kContinueText)
                    : foundation::replaceAll(unanswered ? kUnconfirmedTitledText : kContinueTitledText, "%@", title);
  AlertTool::showMessage(text, std::shared_ptr<ui::AlertViewDelegate>(shared_from_this(), this),
                         static_cast<int32_t>(kContinueTag), {kDiscardTitle, kContinueTitle});
}

// Turns a stored manuscript back into the open form: text, category, then attachments. It expects
// files_ to hold just the two fixed slots that setup put there, since it inserts the pictures
// between them.
void ShotEditController::continueManuscript(const ActivitesStoreModel& kept) {
  activitesStoreModel_ = kept;
  // Noted before the status goes back to composing, because that status is what marks the post as
  // unanswered. runChecksAndPost later uses the note to look for the post before sending anything.
  if (kept.status() == ActivitesStoreModel::kPostUnanswered) unansweredPost_ = unansweredPostOf(kept);
  // A post that was never answered is being written again, until it is posted anew.
  if (kept.status() != ActivitesStoreModel::kComposing) {
    activitesStoreModel_.setStatus(ActivitesStoreModel::kComposing);
    ActivitiesStoreService::sharedInstance().storeChange();
  }
  titleField->setText(kept.title().value_or(""));
  contentTextView->setText(kept.content().value_or(""));
  noticeLabel->setHidden(!contentTextView->text().empty());
  restoreCategory(kept);
  bool started = false;
  for (const auto& record : kept.relationship()) {
    // Records are converted one at a time, so one that yields no model is left out without
    // disturbing the pairing of the others with their remote path and percentage.
    auto converted = ActivitiesStoreService::sharedInstance().convertUploadModel({record});
    if (converted.empty()) continue;
    auto file = converted.front();
    file->remoteFilePath = record.remoteFilePath();
    file->percent = record.percent();
    // An attachment that waits was never sent: its upload starts with the upload button as before.
    if (file->status != kShotWaiting) started = true;
    if (file->fileType == kShotVideo) {
      file->tag = 0;
      files_.front() = Item{file, nullptr};
    } else {
      // The tag is the position the picture is about to take. With only the two slots present the
      // size is 2, so the first picture gets tag 1 and goes in at index 1; the next gets 2.
      file->tag = static_cast<int32_t>(files_.size() - 1);
      files_.insert(files_.end() - 1, Item{file, nullptr});
    }
  }
  // One attachment that had left the waiting state means the upload had been started for the
  // manuscript. Then everything not done, failed or still waiting included, is shown as uploading,
  // and the upload button is switched off because the service is told to resume.
  if (started) {
    for (const auto& file : attachments())
      if (file->status != kShotDone) file->status = kShotUploading;
    isUploading_ = true;
    isTouchUpload_ = true;
    uploadBtn->setUserInteractionEnabled(false);
  }
  // Called after files_ is filled, since progress is matched to attachments by task id and a
  // report for an unknown id is dropped.
  FTPService::sharedInstance().resumeManuscript(kept, started);
  collectionView->reloadData();
  reloadView();
}

void ShotEditController::titleDidChange(ui::Control*) { storeTypedText(); }

// While a kept manuscript is being offered there is no current one, so text typed then is not
// stored. The deleted check keeps a late change in a field from writing to a record that has been
// removed.
void ShotEditController::storeTypedText() {
  if (!activitesStoreModel_ || activitesStoreModel_.isDeleted()) return;
  activitesStoreModel_.setTitle(titleField->text());
  activitesStoreModel_.setContent(contentTextView->text());
  // One save for a burst of changes, at the next turn, whether or not the editor is still there.
  ActivitiesStoreService::sharedInstance().storeChangeSoon();
}

void ShotEditController::setup() {
  collectionViewCellHeight_ = UploadStatusCell::heightForResolution(DeviceResolution::currentResolution());
  collectionHeightConstraint = collectionViewCellHeight_;
  topColViewHeightConstraint = collectionViewCellHeight_;
  // Both slots are items with an image and no file. Elsewhere a set file is what tells an
  // attachment from a slot, and the first and last positions are relied on to be these two.
  files_ = {Item{nullptr, ui::Image::named(kVideoSlotImage)}, Item{nullptr, ui::Image::named(kAddPictureImage)}};
  collectionView->registerNib(UploadStatusCell::kInterfaceFile, kCellIdentifier);
  collectionView->setDataSource(this);
  collectionView->setCollectionDelegate(this);
  // A manuscript kept from before is offered first; a new one is made only when there is none or
  // the reader lets it go.
  keptManuscript_ = ActivitiesStoreService::sharedInstance().keptManuscript();
  if (!keptManuscript_) activitesStoreModel_ = ActivitiesStoreService::sharedInstance().createActivities();
  isShakeing_ = false;
  // This form of shared_ptr shares ownership with the editor while pointing at its delegate base.
  // The same form is used for the text view, alerts, sheets and pickers.
  FTPService::sharedInstance().setDelegate(std::shared_ptr<FTPServiceDelegate>(shared_from_this(), this));
  submitBtn->layer().cornerRadius = 4;
  submitBtn->setHidden(true);
  // The middle area takes what the other two leave of the screen, and it is worked out only here.
  // When attachments make the top area taller later, the middle keeps its height and the page
  // grows instead.
  middleViewHeightConstraint =
      ui::Screen::mainBounds().height() - topColViewHeightConstraint - bottomViewHeightConstraint - 64;
  contentTextView->setDelegate(std::shared_ptr<ui::TextViewDelegate>(shared_from_this(), this));
  alertView_ = AlertModalView::loadFromNib();
  if (alertView_) alertView_->setDelegate(std::shared_ptr<AlertModalViewDelegate>(shared_from_this(), this));
  layoutAreas();
}

void ShotEditController::setupNav() {
  rightBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  rightBtn_->setTitle(std::string("提交"), ui::ControlStateNormal);
  rightBtn_->titleLabel().setFont(ui::Font::systemFont(18));
  rightBtn_->setTitleColor(ui::Color::rgb255(230, 74, 70), ui::ControlStateNormal);
  rightBtn_->sizeToFit();
  // The cast chooses between two overloads. The one that takes a control submits the form, while
  // the one without arguments is the confirmation of the delete alert and removes an attachment.
  rightBtn_->addTarget(this,
                       static_cast<void (ShotEditController::*)(ui::Control*)>(&ShotEditController::onDidTouchSubmit),
                       ui::ControlEventTouchUpInside);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(rightBtn_));
  addCloseKeyBoardGes();
  titleField->addTarget(this, &ShotEditController::titleDidChange, ui::ControlEventEditingChanged);
  ViewTool::addKeyBoardCloseControl(
      titleField.get(), [this] { closeKeyBoard(); }, this);
  ViewTool::addKeyBoardCloseControl(
      contentTextView.get(), [this] { closeKeyBoard(); }, this);
  // Typing scrolls the form to the field; once the keyboard goes, the form goes back to its top so
  // the attachments' upload states are in sight again.
  foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Keyboard::kWillHideNotification,
      [this](const foundation::Notification&) {
        if (scrollView) scrollView->setContentOffset(scrollView->minimumContentOffset(), true);
      },
      this);
}

void ShotEditController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

// Fetches the limits for title length and picture count. With thenSubmit false a refused reply
// passes silently, because submitting asks again; with true the checks go on as soon as limits are
// there. A refusal never clears limits that were read before, and a failed request is shown in
// both cases.
void ShotEditController::requestConfig(bool thenSubmit) {
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  ShotService::sharedInstance().modelRequestWithInfo(
      Json::object(), kConfigAction, "POST", modelClass<GetConfigModel>(),
      [weak, thenSubmit](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (reply.code() == 0) {
          if (auto limits = reply.model<GetConfigModel>()) self->shotConfigModel_ = limits;
        }
        if (!thenSubmit) return;
        // Asked again by "提交": a second refusal is said, not left to read as limits of 0.
        if (!self->shotConfigModel_) {
          // Never the envelope's own "成功" of a reply whose limits could not be read.
          AlertTool::showErrorHUD(reply.refusalText());
          return;
        }
        self->runChecksAndPost();
      },
      [](const std::string& error) { AlertTool::showErrorHUD(error); });
}

void ShotEditController::textViewDidChange(ui::TextView& textView) {
  noticeLabel->setHidden(!textView.text().empty());
  storeTypedText();
}

std::optional<ui::Size> ShotEditController::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ui::IndexPath&) {
  // Three cells fill a row, which works because the layout's spacing is 0. reloadView counts rows
  // with the same 3, so both have to change together.
  return ui::Size{ui::Screen::mainBounds().width() / 3, static_cast<double>(collectionViewCellHeight_)};
}

// Stacks the attachment, text and category areas from the stored height values and sizes the
// scrolling content to their sum. Changing one of those values has no effect on screen until this
// runs.
void ShotEditController::layoutAreas() {
  const double w = ui::Screen::mainBounds().width();
  // The page under the navigation bar, whatever height the interface file gave it.
  scrollView->setFrame(ui::Rect(0, 0, w, ui::Screen::mainBounds().height() - 64));
  collectionView->setFrame(ui::Rect(0, 0, w, collectionHeightConstraint));
  topColView->setFrame(ui::Rect(0, 0, w, topColViewHeightConstraint));
  middleView->setFrame(ui::Rect(0, topColViewHeightConstraint, w, middleViewHeightConstraint));
  const double bottomY = topColViewHeightConstraint + middleViewHeightConstraint;
  bottomView->setFrame(ui::Rect(0, bottomY, w, bottomViewHeightConstraint));
  // The text view gets the middle area less the title row and 10 points of margin, but at least
  // 40. A middle of 300 gives 300 - 44 - 10 = 246; one of 80 would give 26 and is raised to 40.
  contentTextView->setFrame(
      ui::Rect(10, kShotFieldHeight + 5, w - 20, std::max(40.0, middleViewHeightConstraint - kShotFieldHeight - 10)));
  scrollView->setContentSize(ui::Size{w, bottomY + bottomViewHeightConstraint});
}

// Fits the top area to the number of items, fixed slots included. Four items need ceil(4 / 3) = 2
// rows and seven need 3. Call it after files_ changes, or new rows would fall outside the
// collection's frame.
void ShotEditController::reloadView() {
  const size_t n = files_.size();
  collectionHeightConstraint = std::ceil(static_cast<double>(n) / 3) * collectionViewCellHeight_;
  // The count alone is not enough: a video replaces its slot, so a form with only a video still
  // has two items. The first item has to be checked as well.
  const bool noAttachment = n <= 2 && !files_.front().file;
  if (noAttachment) {
    topColViewHeightConstraint = collectionHeightConstraint;
    uploadBtnView->removeFromSuperview();
    uploadBtnView->setHidden(true);
    uploadAreaAdded_ = false;
  } else {
    topColViewHeightConstraint = collectionHeightConstraint + 50;
    const double w = ui::Screen::mainBounds().width();
    // The flag keeps the view from being added and styled again on each reload. It is cleared when
    // the view is removed, so the next attachment brings it back.
    if (!uploadAreaAdded_) {
      topColView->addSubview(uploadBtnView);
      uploadBtn->layer().borderWidth = 0.5;
      uploadBtn->layer().borderColor = ui::Color::rgb255(213, 215, 222);
      uploadBtn->setClipsToBounds(true);
      uploadAreaAdded_ = true;
    }
    uploadBtnView->setHidden(false);
    uploadBtnView->setFrame(ui::Rect(0, collectionHeightConstraint, w, kUploadAreaHeight));
  }
  layoutAreas();
}

// Fills a reused cell from files_. The shake state is set both ways, since a cell that shook for
// another item would otherwise keep shaking, and the upload state is drawn only once an upload has
// been started or reported.
ui::CollectionViewCellRef ShotEditController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collection,
                                                                                   const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<UploadStatusCell>(collection.dequeueReusableCell(kCellIdentifier, path));
  if (!cell) return std::make_shared<ui::CollectionViewCell>();
  const auto position = static_cast<size_t>(path.row);
  if (position >= files_.size()) return cell;
  const Item& item = files_[position];
  if (item.file) {
    cell->updateCell(item.file, nullptr, false);
    if (isShakeing_)
      cell->shake();
    else
      cell->unShake();
    if (isUploading_) cell->showUploadStatus();
  } else {
    cell->updateCell(nullptr, item.image, true);
  }
  cell->setTag(path.row);
  // The shell reaches an item by its position: `tap #attachment0` is the video slot.
  cell->setAccessibilityIdentifier("attachment" + std::to_string(path.row));
  // Cells are reused, so the recognizers are added only to a cell that has none; otherwise one tap
  // would be handled several times. They read the cell's tag when touched instead of remembering a
  // row, which keeps them right after the cell moves to another item.
  if (cell->gestureRecognizers().empty()) {
    std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, [weak](ui::GestureRecognizer& g) {
      auto self = weak.lock();
      if (!self || !g.view()) return;
      self->closeKeyBoard();
      const int64_t position = g.view()->tag();
      self->later([position](ShotEditController& editor) { editor.handleTap(position); });
    });
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(this, [weak](ui::GestureRecognizer& g) {
      // A long press passes through several states. Acting on the first alone avoids reloading the
      // collection again when the finger moves or lifts.
      if (g.state() != ui::GestureState::Began) return;
      if (auto self = weak.lock()) self->handleLongPress();
    });
    cell->addGestureRecognizer(tap);
    cell->addGestureRecognizer(press);
  }
  return cell;
}

// Selection has no meaning here, as taps go through the cell's own recognizer, so the highlight is
// removed at once.
void ShotEditController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collection,
                                                                const ui::IndexPath& path) {
  collection.deselectItem(path, false);
}

// Turns on delete mode, in which a tap on an attachment asks to delete it. The mode lasts until a
// fixed slot is tapped or an upload begins; deleting one attachment does not end it.
void ShotEditController::handleLongPress() {
  isShakeing_ = true;
  collectionView->reloadData();
}

// Lists the attachments in screen order, video first, without the fixed slots. The vector is new
// but the models are shared, so setting a status through it changes the item in files_.
std::vector<FileUploadModelRef> ShotEditController::attachments() const {
  std::vector<FileUploadModelRef> out;
  for (const auto& item : files_)
    if (item.file) out.push_back(item.file);
  return out;
}

// With no attachments the answer is false, so a submission of text alone can be posted.
bool ShotEditController::hasUnfinishedAttachment() const {
  for (const auto& file : attachments())
    if (file->status != kShotDone) return true;
  return false;
}

bool ShotEditController::hasFailedAttachment() const {
  for (const auto& file : attachments())
    if (file->status == kShotFailed) return true;
  return false;
}

void ShotEditController::push(const ui::ViewControllerRef& screen) {
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

void ShotEditController::openRecorder() {
  auto recorder = screenFromInterfaceFile<VideoRecordingViewController>();
  if (!recorder) return;
  recorder->setDelegate(std::shared_ptr<VideoRecordDelegate>(shared_from_this(), this));
  push(recorder);
}

// Decides what a tap means, and the order of the cases matters. Delete mode comes first, then the
// fixed slots, then an attachment whose upload is running, and last the previews. The position is
// checked again because the tap is handled a turn later, when files_ may have become shorter.
void ShotEditController::handleTap(int64_t t) {
  const auto n = static_cast<int64_t>(files_.size());
  if (t < 0 || t >= n) return;
  const Item& item = files_[static_cast<size_t>(t)];
  const bool last = t == n - 1;
  if (isShakeing_) {
    if (last || (t == 0 && !item.file)) {
      isShakeing_ = false;
      collectionView->reloadData();
      return;
    }
    // Remembered until the alert is confirmed, when onDidTouchSubmit() without arguments deletes
    // this position.
    currentTag_ = t;
    if (alertView_) alertView_->show("删除附件", "确认删除附件?", "删除", std::string("取消"));
    return;
  }
  if (last) {
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::shared_ptr<ui::ActionSheetDelegate>(shared_from_this(), this), std::string("取消"), std::nullopt,
        std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->setTag(kPictureSheetTag);
    sheet->showInView(view());
    return;
  }
  if (t == 0 && !item.file) {
    openRecorder();
    return;
  }
  // The file is set here, because the empty video slot and the last slot have already returned. A
  // failed attachment also counts as running while isUploading_ holds, so a tap goes to its cell
  // and not to the preview.
  const bool running = isUploading_ && item.file->status != kShotDone;
  if (running) {
    if (auto* cell = cellAt(static_cast<size_t>(t))) cell->startOrPause();
    return;
  }
  if (t == 0) {
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::shared_ptr<ui::ActionSheetDelegate>(shared_from_this(), this), std::string("取消"), std::nullopt,
        std::vector<std::string>{"重新录制", "视频预览"});
    sheet->setTag(kVideoSheetTag);
    sheet->showInView(view());
    return;
  }
  std::vector<ImageZoomViewController::Element> pictures;
  const std::string media = ActivitiesStoreService::mediaFolder();
  // Pictures stand from index 1 to the one before last. In a list of five items they are 1, 2 and
  // 3, and a tap on 3 opens the viewer at index 2. An item without a path still adds an element,
  // so that the indexes stay in step.
  for (size_t i = 1; i + 1 < files_.size(); ++i) {
    const std::string path = files_[i].file ? files_[i].file->filePath.value_or("") : std::string();
    pictures.emplace_back(path.rfind("http", 0) == 0 ? path : foundation::paths::join(media, path));
  }
  auto viewer = screenFromInterfaceFile<ImageZoomViewController>();
  if (!viewer) return;
  viewer->setImages(std::move(pictures));
  viewer->setIndex(t - 1);
  push(viewer);
}

// The tag tells the two sheets apart, as the same button index means something different in each.
// Indexes other than 0 and 1 do nothing.
void ShotEditController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) {
  using Source = ui::ImagePickerController::SourceType;
  if (sheet.tag() == kPictureSheetTag) {
    if (buttonIndex == 0) openPicker(Source::Camera);
    if (buttonIndex == 1) openPicker(Source::PhotoLibrary);
    return;
  }
  if (sheet.tag() != kVideoSheetTag) return;
  if (buttonIndex == 0) openRecorder();
  if (buttonIndex == 1 && !files_.empty() && files_.front().file) {
    const auto& video = files_.front().file;
    auto preview = screenFromInterfaceFile<VideoPlayViewController>();
    if (!preview) return;
    // A video with its own address is played from there; one stored on the device keeps a path
    // relative to the media folder, which is turned into a file address.
    preview->setVideoUrl(video->videoUrl ? *video->videoUrl
                                         : "file://" + foundation::paths::join(ActivitiesStoreService::mediaFolder(),
                                                                               video->filePath.value_or("")));
    push(preview);
  }
}

void ShotEditController::openPicker(ui::ImagePickerController::SourceType source) {
  if (!ui::ImagePickerController::isSourceTypeAvailable(source)) {
    if (source == ui::ImagePickerController::SourceType::Camera) AlertTool::showMessage(AlertTool::kNoCameraText);
    return;
  }
  auto picker = std::make_shared<ui::ImagePickerController>(source);
  picker->setDelegate(std::shared_ptr<ui::ImagePickerControllerDelegate>(shared_from_this(), this));
  picker->setAllowsMultipleSelection(source == ui::ImagePickerController::SourceType::PhotoLibrary);
  presentViewController(picker, true);
}

void ShotEditController::imagePickerDidFinishPickingImage(ui::ImagePickerController& picker,
                                                          const ui::ImageRef& image) {
  // Pictures from the library take the path for several pictures. What follows is for the camera
  // alone, since only a new photo needs a copy in the album.
  if (picker.sourceType() != ui::ImagePickerController::SourceType::Camera) {
    imagePickerDidFinishPickingAssets(picker, {image});
    return;
  }
  dismissViewController(true);
  AlertTool::showHUD(std::string());
  later([image](ShotEditController& self) {
    self.addPickedPictures({image});
    // The picture is in the submission either way; a copy the album refused is said.
    if (image)
      LibraryService::sharedInstance().saveImageWithVideoPath(
          image, nullptr, [](const std::string& error) { AlertTool::showMessage(error); });
  });
}

void ShotEditController::imagePickerDidFinishPickingAssets(ui::ImagePickerController&,
                                                           const std::vector<ui::ImageRef>& images) {
  dismissViewController(true);
  AlertTool::showHUD(std::string());
  later([images](ShotEditController& self) { self.addPickedPictures(images); });
}

// Saves the pictures one by one, and a refused one does not stop the rest. The reasons are
// gathered as lines numbered from 1 in the order picked and shown in one message, after the
// progress display has been dismissed.
void ShotEditController::addPickedPictures(const std::vector<ui::ImageRef>& images) {
  std::string refused;
  for (size_t i = 0; i < images.size(); ++i)
    if (auto why = saveImage(images[i])) {
      // Appended piece by piece: GCC 12 warns falsely (-Wstringop-overflow) on a literal put in
      // front of a moved string.
      if (!refused.empty()) refused += '\n';
      refused += picture_problem::sentence(images[i], i + 1, "添加", *why);
    }
  collectionView->reloadData();
  reloadView();
  AlertTool::dismissHUD();
  if (!refused.empty()) AlertTool::showMessage(refused);
}

void ShotEditController::imagePickerDidCancel(ui::ImagePickerController&) { dismissViewController(true); }

// Scales the picture, encodes it as JPEG, stores it and adds it as a waiting attachment. It
// returns nothing on success and a reason on failure. The item is added only once the file is in
// place, so a failure leaves files_ and the manuscript as they were.
std::optional<std::string> ShotEditController::saveImage(const ui::ImageRef& image) {
  const std::string name = shot_picture::newFileName();
  auto fitted = shot_picture::fittedToWidth(image);
  if (!fitted) return picture_problem::kUnreadableText;
  const std::string jpeg = fitted->jpegData(kJpegQuality);
  if (jpeg.empty()) return picture_problem::kUnreadableText;
  const std::string folder = foundation::paths::join(ActivitiesStoreService::mediaFolder(), kImageDirectory);
  const std::string path = foundation::paths::join(folder, name);
  std::error_code ec;
  // The error is not examined here: if the folder cannot be made, opening the file inside it fails
  // and the stream check below reports that.
  std::filesystem::create_directories(folder, ec);
  // Written beside and renamed into place, so a half-written picture never carries the name.
  const std::string partial = path + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
    // A full disk may refuse the bytes only when the file is closed.
    out.close();
    if (out.fail()) {
      std::filesystem::remove(partial, ec);
      return picture_problem::kUnstorableText;
    }
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return picture_problem::kUnstorableText;
  }
  auto file = std::make_shared<FileUploadModel>();
  file->fileName = name;
  // The stored path is relative. Readers join it with the media folder when they need the file, as
  // the picture viewer in handleTap does.
  file->filePath = std::string(kImageDirectory) + "/" + name;
  file->taskId = std::to_string(shot_picture::uniqueMicroseconds());
  file->fileType = kShotPicture;
  file->tag = static_cast<int32_t>(files_.size() - 1);
  file->status = kShotWaiting;
  file->fileSize = static_cast<int64_t>(std::filesystem::file_size(path, ec));
  // Goes in just before the last item, so the add-picture slot keeps its place at the end.
  files_.insert(files_.end() - 1, Item{file, nullptr});
  FTPService::sharedInstance().addRelation(file, activitesStoreModel_);
  return std::nullopt;
}

void ShotEditController::videoInfo(const std::shared_ptr<VideoInfo>& info) {
  later([info](ShotEditController& self) {
    // A submission holds one video, so those recorded earlier are taken out of the manuscript
    // before the new one is linked to it.
    ActivitiesStoreService::sharedInstance().removeAllVideos(self.activitesStoreModel_);
    if (!info || !info->videoImagePath() || !info->videoPath()) return;
    const std::string& videoPath = *info->videoPath();
    const auto at = videoPath.find(kVideoDirectory);
    if (at == std::string::npos) return;
    // Keeps only what follows the first kVideoDirectory in the path. Putting that directory back
    // in front gives a path relative to the media folder, like those of the pictures; a path
    // without it is not accepted.
    const std::string rest = videoPath.substr(at + std::string(kVideoDirectory).size());
    auto file = std::make_shared<FileUploadModel>();
    file->fileName = std::filesystem::path(rest).filename().string();
    file->filePath = std::string(kVideoDirectory) + rest;
    file->taskId = std::to_string(shot_picture::uniqueMicroseconds());
    file->fileType = kShotVideo;
    file->fileSize = info->size();
    file->tag = 0;
    file->status = kShotWaiting;
    self.files_.front() = Item{file, nullptr};
    self.collectionView->reloadData();
    self.reloadView();
    FTPService::sharedInstance().addRelation(file, self.activitesStoreModel_);
  });
}

void ShotEditController::onDidTouchSubmit() { deleteAttachment(currentTag_); }

// Removes an attachment from the list, the screen and the upload service. A position outside the
// list or on a fixed slot is ignored. The model is copied out first, because erasing the item
// would drop the list's pointer to it while the service still needs it.
void ShotEditController::deleteAttachment(int64_t position) {
  if (position < 0 || static_cast<size_t>(position) >= files_.size()) return;
  const auto removed = files_[static_cast<size_t>(position)].file;
  if (!removed) return;
  // The item leaves files_ in the same batch that removes its cell, so the collection's row count
  // agrees with the deletion it is told about.
  collectionView->performBatchUpdates([this, position] {
    files_.erase(files_.begin() + position);
    collectionView->deleteItems({ui::IndexPath{0, position}});
  });
  // Erasing the video moves the next item to the front. Putting the empty slot back restores the
  // rule that position 0 belongs to the video: video, picture, add slot becomes empty slot,
  // picture, add slot.
  if (position == 0) files_.insert(files_.begin(), Item{nullptr, ui::Image::named(kVideoSlotImage)});
  // A deleted attachment is never uploaded or posted: its task and its record go with it.
  FTPService::sharedInstance().deleteFile(removed, activitesStoreModel_);
  collectionView->reloadData();
  reloadView();
}

void ShotEditController::choiceType(ui::Control*) {
  auto picker = std::make_shared<ChoiceCatagoryController>();
  push(picker);
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  // The picker's callback holds the editor weakly, so an open picker does not keep it alive, and
  // the row is checked against the list before it is used.
  picker->doSomethingArterSelectLoction([weak](const ChoiceCatagoryController::Channels& channels, int64_t row) {
    auto self = weak.lock();
    if (!self || row < 0 || static_cast<size_t>(row) >= channels.size()) return;
    self->choiceChannelsModel_ = channels[static_cast<size_t>(row)];
    self->choiceTypeTf->setText(self->choiceChannelsModel_->name.value_or(""));
    self->keepCategory();
  });
}

// Stores the chosen channel as JSON so that its rule text comes back with the draft. Fields that
// are not set are left out, so they are unset again after restoring. The id and name are also
// stored on their own, which is the form restoreCategory falls back to.
void ShotEditController::keepCategory() {
  if (!choiceChannelsModel_ || !activitesStoreModel_ || activitesStoreModel_.isDeleted()) return;
  const auto& channel = *choiceChannelsModel_;
  Json kept = Json::object();
  if (channel.channel_id) kept["channel_id"] = *channel.channel_id;
  if (channel.name) kept["name"] = *channel.name;
  if (channel.rule) kept["rule"] = *channel.rule;
  activitesStoreModel_.setCategory(foundation::toCompactJson(kept));
  activitesStoreModel_.setCategoryId(foundation::integerValue(channel.channel_id.value_or("")));
  activitesStoreModel_.setCategoryName(channel.name);
  ActivitiesStoreService::sharedInstance().storeChange();
}

// Reads the channel back from its JSON, or else from the stored id and name. The second form
// carries no rule, so the rule page then shows an empty text. With neither, no category is chosen
// and the submit check will ask for one.
void ShotEditController::restoreCategory(const ActivitesStoreModel& kept) {
  Json channel;
  if (auto parsed = foundation::parseJson(kept.category().value_or("")); parsed && parsed->is_object()) {
    channel = *parsed;
  } else if (kept.categoryId() != 0 && !kept.categoryName().value_or("").empty()) {
    // A manuscript stored before the whole channel was kept names it by id and name.
    channel = {{"channel_id", std::to_string(kept.categoryId())}, {"name", *kept.categoryName()}};
  } else {
    return;
  }
  choiceChannelsModel_ = BaseModel::make<ChoiceChannelsModel>(channel);
  choiceTypeTf->setText(choiceChannelsModel_->name.value_or(""));
}

void ShotEditController::ruleButtonClick(ui::Control*) {
  if (!choiceChannelsModel_) {
    AlertTool::showErrorHUD("请先选择分类");
    return;
  }
  auto page = screenFromInterfaceFile<RuleStateController>();
  if (!page) return;
  // Set before the push, because the page reads the string while it loads.
  page->setRuleString(choiceChannelsModel_->rule.value_or(""));
  push(page);
}

// Queues everything that is not done, so failed attachments are tried again along with waiting
// ones. The control is not read, which lets runChecksAndPost call this with a null pointer. The
// button is switched off even if nothing was left to send.
void ShotEditController::upload(ui::Control*) {
  std::vector<FileUploadModelRef> list;
  for (const auto& file : attachments()) {
    if (file->status == kShotDone) continue;
    file->status = kShotUploading;
    list.push_back(file);
  }
  if (!list.empty()) {
    isShakeing_ = false;
    isUploading_ = true;
    collectionView->reloadData();
    FTPService::sharedInstance().upload(list, activitesStoreModel_);
  }
  isTouchUpload_ = true;
  uploadBtn->setUserInteractionEnabled(false);
}

// Positions shift when attachments are added or deleted, so the service's reports are matched by
// task id. A report for an attachment that has been deleted finds nothing and is dropped by the
// callers.
std::optional<size_t> ShotEditController::positionOfTask(const std::string& taskId) const {
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].file && files_[i].file->taskId == taskId) return i;
  return std::nullopt;
}

// Gives null if the collection returns no cell for the position or one of another class. Callers
// update the model first and treat the cell as optional, so a cell filled later still shows the
// right state.
UploadStatusCell* ShotEditController::cellAt(size_t position) const {
  return dynamic_cast<UploadStatusCell*>(
      collectionView->cellForItemAtIndexPath(ui::IndexPath{0, static_cast<int64_t>(position)}));
}

void ShotEditController::showServiceUpload() {
  if (isUploading_) return;
  // The upload service may run an attachment's upload this editor never started (a kept
  // manuscript's task queued again by another submission's upload): its cells show how it goes.
  isUploading_ = true;
  // The flag is set before the reload because cells read it while they are being filled.
  collectionView->reloadData();
}

void ShotEditController::didCompletePercent(float percent, const std::string& taskId) {
  auto position = positionOfTask(taskId);
  if (!position) return;
  showServiceUpload();
  files_[*position].file->percent = percent;
  files_[*position].file->status = kShotUploading;
  if (auto* cell = cellAt(*position)) cell->updatePercent(percent);
}

void ShotEditController::didFailRequest(const std::string& taskId) {
  auto position = positionOfTask(taskId);
  if (!position) return;
  // Set before showServiceUpload, whose reload fills the cells from this model; the cell itself is
  // then told directly, in case no reload was needed.
  files_[*position].file->status = kShotFailed;
  showServiceUpload();
  if (auto* cell = cellAt(*position)) cell->showErrorStatus();
}

void ShotEditController::didCompleteUploadRequest(const std::string& taskId) {
  auto position = positionOfTask(taskId);
  if (!position) return;
  files_[*position].file->status = kShotDone;
  showServiceUpload();
  if (auto* cell = cellAt(*position)) cell->showFinishStatus();
}

void ShotEditController::onDidTouchSubmit(ui::Control*) {
  if (!shotConfigModel_) {
    // Without limits every post would be refused for good; they are asked for once more.
    requestConfig(true);
    return;
  }
  runChecksAndPost();
}

// Runs the checks from the cheapest on: fields, limits, attachments, then the server's list. The
// first that fails shows its message and ends the attempt, so nothing is sent until all have
// passed in one go.
void ShotEditController::runChecksAndPost() {
  const std::string& title = titleField->text();
  if (title.empty()) return AlertTool::showErrorHUD("请输入标题");
  if (contentTextView->text().empty()) return AlertTool::showErrorHUD("请输入正文内容");
  if (!choiceChannelsModel_ || choiceChannelsModel_->channel_id.value_or("").empty())
    return AlertTool::showErrorHUD("请先选择分类");
  const auto limits = shotConfigModel_ ? shotConfigModel_->editorLimits() : GetConfigModel().editorLimits();
  // The 2 stands for the fixed slots, and a video sits in one of them, so only pictures count.
  // With a limit of 9, eleven items pass and twelve are refused.
  if (static_cast<int64_t>(files_.size()) > static_cast<int64_t>(limits.imageCount) + 2)
    return AlertTool::showErrorHUD(shotFormatted("最多支持上传%d张图片!", limits.imageCount));
  // Length is counted in UTF-16 units: "标题" has 2, and an emoji outside the basic plane counts as
  // 2 by itself.
  const auto length = static_cast<int64_t>(foundation::utf16Length(title));
  if (length < limits.titleMinLength)
    return AlertTool::showErrorHUD(shotFormatted("标题长度最少支需要%d个字!", limits.titleMinLength));
  if (length > limits.titleMaxLength)
    return AlertTool::showErrorHUD(shotFormatted("标题长度最多支持%d个字!", limits.titleMaxLength));
  // An attachment whose upload finished is uploaded, whoever started it.
  if (hasUnfinishedAttachment() && !isTouchUpload_) {
    AlertTool::showErrorHUD("请先上传附件!");
    // Submitting starts the upload for the user but does not post when it ends; the submit button
    // has to be pressed again.
    upload(nullptr);
    return;
  }
  // Tested before the general case, because a failed attachment is also unfinished and the user
  // would otherwise be told to wait for something that has stopped.
  if (hasFailedAttachment()) return AlertTool::showErrorHUD(kUploadFailedText);
  if (hasUnfinishedAttachment()) return AlertTool::showErrorHUD(kWaitText);
  if (!unansweredPost_) return post();
  // The post sent before may have reached the station after all: it is looked for first, so it is
  // never made twice. A list that cannot be read is said, and 提交 asks again.
  AlertTool::showHUD(std::string());
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  lookForPost(*unansweredPost_, [weak](std::optional<bool> found) {
    auto self = weak.lock();
    if (!self) return;
    if (!found) return AlertTool::showErrorHUD(kLookFailedText);
    // Once the list has been read the question is settled, so later attempts in this editor go
    // straight to post(). An unreadable list returns above and keeps the note for the next try.
    self->unansweredPost_.reset();
    if (!*found) return self->post();
    self->activitesStoreModel_.setStatus(ActivitesStoreModel::kPosted);
    ActivitiesStoreService::sharedInstance().storeChange();
    self->postAnswered();
  });
}

// Builds the request from the form as it stands. Numbers go as text, so a picture of 2048 bytes is
// sent with filesize "2048" and filetype "1", and its remote path gets a leading slash. The files
// keep the screen order, video first.
Json ShotEditController::postParameters() const {
  Json files = Json::array();
  for (const auto& file : attachments())
    // Appended rather than "/" + path: GCC 12 wrongly sees the insert at the front of a moved
    // string overflow (-Wstringop-overflow) in the optimised build.
    files.push_back({{"filepath", std::string("/").append(file->remoteFilePath.value_or(""))},
                     {"filesize", std::to_string(file->fileSize)},
                     {"filetype", std::to_string(file->fileType)},
                     {"description", ""}});
  return Json{{"article_content", contentTextView->text()},
              {"article_title", titleField->text()},
              {"files", files},
              {"channel_id", choiceChannelsModel_ ? choiceChannelsModel_->channel_id.value_or("") : std::string()}};
}

void ShotEditController::post() {
  // Stored as sent before it goes: a post whose answer never comes is offered again, never lost
  // as posted. The answer is recorded whether or not the editor is still there.
  auto answered = ActivitiesStoreService::sharedInstance().postStarted(activitesStoreModel_);
  // Taken before the request goes out, so typing while it is under way does not change what is
  // sent.
  const Json parameters = postParameters();
  AlertTool::showHUD(std::string());
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  ShotService::sharedInstance().requestWithInfo(
      parameters, kPostAction, "POST",
      [weak, answered](const ResponseModel& reply) {
        // Only code 0 counts as posted. This runs before the editor is looked up, so the result is
        // stored even when the screen has been closed.
        answered(reply.code() == 0);
        if (reply.code() != 0) {
          AlertTool::showErrorHUD(reply.refusalText());
          return;
        }
        if (auto self = weak.lock()) self->postAnswered();
      },
      [answered](const std::string& error) {
        // A post that did not go through leaves a manuscript to offer again.
        answered(false);
        AlertTool::showErrorHUD(error);
      });
}

// Ends a submission, whether it was just sent or found in the list. The block runs before the pop,
// while the editor is still on the navigation stack. The editor may go away during the delay, so
// the timer holds it weakly.
void ShotEditController::postAnswered() {
  AlertTool::showSuccessHUD(kPostedText);
  std::weak_ptr<ShotEditController> weak = sharedAs<ShotEditController>();
  ui::ViewController::performScreenChangeAfter(kCloseDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->didFinishShotCommitBlock_) self->didFinishShotCommitBlock_();
    if (auto* nav = self->navigationController()) nav->popViewController(true);
  });
}

// Serves two alerts, told apart by tag: the offer of a kept manuscript, and the question whether
// to keep or discard when leaving with a failed upload.
void ShotEditController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t buttonIndex) {
  if (alert.tag() == kContinueTag && keptManuscript_) {
    const ActivitesStoreModel kept = keptManuscript_;
    // Cleared before acting, so that a reply still on its way from lookForPost no longer matches
    // and cannot raise the offer again.
    keptManuscript_ = {};
    if (buttonIndex == 1 && !kept.isDeleted()) {
      continueManuscript(kept);
      return;
    }
    // The upload tasks go first, as their ids are read from the records that the next call
    // removes. A new manuscript follows, because typed text and attachments need one to be stored
    // in.
    for (const auto& record : kept.relationship())
      if (auto taskId = record.taskId()) FTPService::sharedInstance().removeTask(*taskId);
    ActivitiesStoreService::sharedInstance().removeManuscriptAndFiles(kept);
    activitesStoreModel_ = ActivitiesStoreService::sharedInstance().createActivities();
    return;
  }
  if (alert.tag() != kKeepOrDiscardTag) return;
  if (buttonIndex == 1) {
    activitesStoreModel_.setStatus(1);
    activitesStoreModel_.setTitle(titleField->text());
    activitesStoreModel_.setContent(contentTextView->text());
    ActivitiesStoreService::sharedInstance().storeChange();
  } else if (buttonIndex == 0) {
    for (const auto& file : attachments())
      if (file->taskId) FTPService::sharedInstance().removeTask(*file->taskId);
    ActivitiesStoreService::sharedInstance().removeManuscriptAndFiles(activitesStoreModel_);
  }
  closeKeyBoard();
  // Calls the base version directly. The editor's own would ask mayGoBack again, find the same
  // failed upload and show the alert once more.
  BaseViewController::backBtnPre(nullptr);
}

// Leaving is free while no upload has been started or when everything is done. Otherwise it
// answers false: with a failed upload the alert's handler takes over and leaves after the choice,
// and with one still running the user is told to wait.
bool ShotEditController::mayGoBack() {
  if (!isTouchUpload_ || !hasUnfinishedAttachment()) return true;
  if (hasFailedAttachment()) {
    // An upload that failed will not finish by waiting: the user keeps the manuscript for later or
    // discards it, and goes back either way.
    AlertTool::showMessage(kKeepOrDiscardText, std::shared_ptr<ui::AlertViewDelegate>(shared_from_this(), this),
                           static_cast<int32_t>(kKeepOrDiscardTag), {kDiscardTitle, kKeepTitle});
    return false;
  }
  AlertTool::showErrorHUD(kWaitText);
  return false;
}

void ShotEditController::backBtnPre(ui::Control* sender) {
  if (!mayGoBack()) return;
  BaseViewController::backBtnPre(sender);
}

// Ties the interface name to buildShotEdit, so that an editor loaded by that name has its views
// filled in before viewDidLoad uses them.
TVAPP_INTERFACE_REGISTRATIONS(ShotEditController) {
  ui::Nib::registerBuilder(ShotEditController::kInterfaceFile, buildShotEdit);
  // The list of the user's submissions will open it; until then the shell's `open` does.
  registerScreen<ShotEditController>();
  OpenableScreens::addWithoutInputs<ShotEditController>(ShotEditController::kInterfaceFile, "ShotEditController");
}
