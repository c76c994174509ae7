/*
 * Shows one submission in detail and plays its video on a second screen. The detail page requests
 * the record by its article id, keeps the model and its files, works out which sections to show
 * and only then creates the table. A separate request fetches the playable video address, which
 * the play button passes to the video screen. Section numbers tie everything together: 0 verdict,
 * 1 title, 2 video, 3 pictures, 4 body. Row heights, header heights, cells and taps each switch on
 * them, so a new or moved section must be changed in all of these places.
 */
#include "view/upload/MyShotDetaViewController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/media/VideoView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

constexpr double kDetailLineSpacing = 10;

ui::AttributedString detailStyled(const std::string& text, double fontSize) {
  ui::AttributedString styled(text);
  styled.addFont(ui::Font::systemFont(fontSize), 0, styled.length());
  // The spacing makes the text taller than its measured height, so the cells that use this style
  // add room for it when they set their label's frame.
  styled.setLineSpacing(kDetailLineSpacing);
  return styled;
}

std::shared_ptr<ui::Label> detailLabel(const ui::Rect& frame, double fontSize, const ui::Color& color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFont(fontSize));
  label->setTextColor(color);
  // Zero means no limit on lines, so the label wraps its text inside whatever height the cell
  // gives it.
  label->setNumberOfLines(0);
  return label;
}

double detailWidth() { return ui::Screen::mainBounds().width(); }

ui::Nib::Objects buildShotVideoScreen(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  // The owner is the screen being loaded. Any other owner gets a bare root view, as there is no
  // page to attach `bgView` and the back button to.
  auto* page = dynamic_cast<MyShotDetailVideoController*>(owner);
  if (!page) return {root};
  // `creatVideoView` later puts the player into this view, so it has to be set while the interface
  // loads. The shape is 4:3: a width of 320 gives a height of 240.
  page->bgView = std::make_shared<ui::View>(ui::Rect(0, 64, screen.width(), screen.width() * 3 / 4));
  root->addSubview(page->bgView);
  auto back = std::make_shared<ui::Button>(ui::Rect(10, 24, 44, 36));
  back->setImage(ui::Image::named("back_white"), ui::ControlStateNormal);
  back->setAccessibilityIdentifier("back");
  back->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
  root->addSubview(back);
  return {root};
}

}  // namespace

// ---- cells ----

ShotDetailTopCell::ShotDetailTopCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<ShotDetailTopCell> ShotDetailTopCell::make() {
  auto cell = std::make_shared<ShotDetailTopCell>();
  cell->build();
  return cell;
}

void ShotDetailTopCell::build() {
  const double w = detailWidth();
  isUseimageView = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 20, 20));
  isUseLabel = detailLabel(ui::Rect(42, 10, w - 57, 20), 15, ui::Color::rgb255(68, 68, 68));
  titleLabel = detailLabel(ui::Rect(15, 40, w - 30, 20), 15, ui::Color::rgb255(102, 102, 102));
  // The element type is written out because image view and labels have different types and need a
  // common base pointer.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>{isUseimageView, isUseLabel, titleLabel})
    contentView().addSubview(v);
}

void ShotDetailTopCell::reSetCellWithDet(const ShotDetailModel* detail, const ShotFilesDetailModel*,
                                         const ui::IndexPath&, bool isShow) {
  isUseimageView->setHidden(!isShow);
  if (!isShow || !detail) return;
  // A missing status name compares unequal to the constant, so it is shown as not adopted.
  const bool adopted = detail->article_status_name == std::optional<std::string>(shot_records::kAdopted);
  isUseimageView->setImage(ui::Image::named(adopted ? "myshot_icon_yicaiyong.png" : "myshot_icon_weicaiyong.png"));
  isUseLabel->setText(adopted ? "已采用留言" : "未采用留言");
  const std::string message = shot_records::text(detail->operating_message);
  if (message.empty()) return;
  const double w = detailWidth();
  const double h = shot_records::textHeight(message, 15, w - 30);
  titleLabel->setAttributedText(detailStyled(message, 15));
  // Adds 10 points for every 18 of measured height to make room for the line spacing: a height of
  // 54 becomes 54 + 30 = 84.
  titleLabel->setFrame(ui::Rect(15, 40, w - 30, h + h / 18 * 10));
}

ShotDetailTitieCell::ShotDetailTitieCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<ShotDetailTitieCell> ShotDetailTitieCell::make() {
  auto cell = std::make_shared<ShotDetailTitieCell>();
  cell->build();
  return cell;
}

void ShotDetailTitieCell::build() {
  const double w = detailWidth();
  titleLabel = detailLabel(ui::Rect(15, 8, w - 30, 24), 20, ui::Color::rgb255(51, 51, 51));
  channelLabel = detailLabel(ui::Rect(15, 0, 90, 20), 13, ui::Color::rgb255(153, 153, 153));
  timeLabel = detailLabel(ui::Rect(110, 0, 130, 20), 13, ui::Color::rgb255(153, 153, 153));
  isUseLabel = detailLabel(ui::Rect(w - 75, 0, 60, 20), 13, ui::Color::rgb255(153, 153, 153));
  for (const auto& v : {titleLabel, channelLabel, timeLabel, isUseLabel}) contentView().addSubview(v);
}

void ShotDetailTitieCell::reSetCellWithDet(const ShotDetailModel* detail, const ShotFilesDetailModel*,
                                           const ui::IndexPath&) {
  if (!detail) return;
  const double w = detailWidth();
  const std::string title = shot_records::text(detail->article_title);
  const double h = shot_records::textHeight(title, 20, w - 30);
  titleLabel->setText(title);
  // The title takes its measured height so that long titles wrap in full; the line of small labels
  // is then moved to follow it.
  titleLabel->setFrame(ui::Rect(15, 8, w - 30, h));
  for (const auto& v : {channelLabel, timeLabel, isUseLabel}) {
    const ui::Rect f = v->frame();
    // Only the vertical position changes. The title starts at 8, so a title 48 high ends at 56 and
    // the labels go to 62, leaving a gap of 6.
    v->setFrame(ui::Rect(f.x(), h + 14, f.width(), f.height()));
  }
  channelLabel->setText(shot_records::text(detail->channel_name));
  timeLabel->setText(shot_records::submissionTime(detail->article_addtime));
  // A status that gives no review state leaves the label's text and colour untouched.
  if (auto state = shot_records::reviewState(detail->article_status)) {
    isUseLabel->setText(state->text);
    isUseLabel->setTextColor(state->color);
  }
}

ShotDetailVideoCell::ShotDetailVideoCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<ShotDetailVideoCell> ShotDetailVideoCell::make() {
  auto cell = std::make_shared<ShotDetailVideoCell>();
  cell->build();
  return cell;
}

void ShotDetailVideoCell::build() {
  bgView = std::make_shared<ui::View>(contentView().bounds());
  // The content view may get its final size only after the cell is built; the flexible mask makes
  // this view follow it.
  bgView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  contentView().addSubview(bgView);
}

ShotDetailImageCell::ShotDetailImageCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<ShotDetailImageCell> ShotDetailImageCell::make() {
  auto cell = std::make_shared<ShotDetailImageCell>();
  cell->build();
  return cell;
}

// Adds nothing itself: the controller puts the cover view into the cell when it makes one.
void ShotDetailImageCell::build() {}

ShotDetailContentCell::ShotDetailContentCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<ShotDetailContentCell> ShotDetailContentCell::make() {
  auto cell = std::make_shared<ShotDetailContentCell>();
  cell->build();
  return cell;
}

void ShotDetailContentCell::build() {
  contentLabel = detailLabel(ui::Rect(15, 10, detailWidth() - 30, 20), 18, ui::Color::rgb255(68, 68, 68));
  contentView().addSubview(contentLabel);
}

void ShotDetailContentCell::reSetCellWithDet(const ShotDetailModel* detail, const ShotFilesDetailModel*,
                                             const ui::IndexPath&) {
  // A missing model is treated like an empty body, and both leave the label alone.
  const std::string content = detail ? shot_records::text(detail->article_content) : std::string();
  if (content.empty()) return;
  const double w = detailWidth();
  const double h = shot_records::textHeight(content, 18, w - 30);
  contentLabel->setAttributedText(detailStyled(content, 18));
  // Here the extra is 10 points for every 21 measured, so a height of 63 becomes 63 + 30 = 93.
  contentLabel->setFrame(ui::Rect(15, 10, w - 30, h + h / 21 * 10));
}

// ---- detail ----

void MyShotDetaViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (view()) view()->setBackgroundColor(ui::Color::white());
  dataFilesArray_.clear();
  // The table does not exist yet; it is created when the reply has been read, so the table never
  // asks for rows without a model.
  loadRequest();
}

void MyShotDetaViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void MyShotDetaViewController::loadRequest() {
  AlertTool::showHUD(std::string());
  std::weak_ptr<MyShotDetaViewController> weak = sharedAs<MyShotDetaViewController>();
  ShotService::sharedInstance().requestWithInfo(
      Json{{"article_id", article_id_}}, shot_records::kDetailAction, "POST",
      [weak](const ResponseModel& reply) {
        if (reply.code() != 0) {
          AlertTool::showErrorHUD(reply.refusalText());
          return;
        }
        // This must come before `loadVideoURL`, which raises a HUD of its own; dismissing later
        // would end that one instead.
        AlertTool::dismissHUD();
        // The page is held weakly, so leaving it early lets it go and the reply is then ignored.
        auto self = weak.lock();
        if (!self || !reply.data().is_object()) return;
        self->shotDetailModel_ = BaseModel::make<ShotDetailModel>(reply.data());
        if (self->shotDetailModel_->files.is_array())
          self->dataFilesArray_ = shot_records::filesOf(*self->shotDetailModel_);
        // The order matters from here: the files are already stored for the video lookup and the
        // section flags, and the flags must be set before the table starts asking for heights and
        // cells.
        self->loadVideoURL();
        self->setTableViewRowNumber();
        self->creatTableView();
      },
      [](const std::string& error) { AlertTool::showErrorHUD(error); });
}

void MyShotDetaViewController::loadVideoURL() {
  std::optional<std::string> path;
  for (const auto& file : dataFilesArray_)
    if (file->filetype == std::optional<std::string>(shot_records::kVideoKind))
      path = shot_records::text(file->filepath);
  // A submission without a video file sends no second request and shows no second HUD.
  if (!path) return;
  AlertTool::showHUD(std::string());
  std::weak_ptr<MyShotDetaViewController> weak = sharedAs<MyShotDetaViewController>();
  ShotService::sharedInstance().requestWithInfo(
      Json{{"filepath", *path}}, shot_records::kVideoUrlAction, "POST",
      [weak](const ResponseModel& reply) {
        AlertTool::dismissHUD();
        if (reply.code() != 0) {
          AlertTool::showMessage(reply.refusalText());
          return;
        }
        auto self = weak.lock();
        if (!self || !reply.data().is_object()) return;
        // The choice yields a temporary that the reference keeps alive to the end of the block. A
        // reply without the key gives a null value.
        const Json& address = reply.data().contains("playurl") ? reply.data()["playurl"] : Json();
        // Anything but a string leaves the stored address as it was; if none is stored, the play
        // button offers to ask again.
        if (address.is_string()) self->videoUrl_ = address.get<std::string>();
      },
      [](const std::string& error) {
        AlertTool::dismissHUD();
        AlertTool::showMessage(error);
      });
}

const ShotFilesDetailModel* MyShotDetaViewController::firstFileOfKind(const char* kind) const {
  for (const auto& file : dataFilesArray_)
    if (file->filetype == std::optional<std::string>(kind)) return file.get();
  return nullptr;
}

void MyShotDetaViewController::setTableViewRowNumber() {
  // All flags are cleared first, so without a model every optional section stays folded.
  isShowTop_ = isShowVideo_ = isShowImage_ = false;
  if (!shotDetailModel_) return;
  // The verdict is shown for every status name other than the one for "under review", and a
  // missing name counts as different too.
  isShowTop_ = shotDetailModel_->article_status_name != std::optional<std::string>(shot_records::kUnderReview);
  // Both conditions are needed: the record must count a video and the file list must really hold
  // one, or the row would open with nothing to show. The picture flag below follows the same rule.
  isShowVideo_ =
      shot_records::hasMedia(shotDetailModel_->article_video_num) && firstFileOfKind(shot_records::kVideoKind);
  isShowImage_ =
      shot_records::hasMedia(shotDetailModel_->article_img_num) && firstFileOfKind(shot_records::kPictureKind);
}

void MyShotDetaViewController::creatTableView() {
  // Keeps to a single table, so a repeated call does not stack a second one on top.
  if (detailTableView_) return;
  const ui::Rect screen = ui::Screen::mainBounds();
  detailTableView_ =
      std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64), ui::TableViewStyle::Plain);
  detailTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  if (view()) view()->addSubview(detailTableView_);
  detailTableView_->setDataSource(this);
  detailTableView_->setTableDelegate(this);
}

double MyShotDetaViewController::rowHeight(int64_t section, double w) const {
  // Without a model there is nothing to measure, so every row is folded.
  if (!shotDetailModel_) return 0;
  const ShotDetailModel& d = *shotDetailModel_;
  switch (section) {
    case 0: {
      if (!isShowTop_) return 0;
      // The font size and the width less 30 must match those used in `ShotDetailTopCell`, or the
      // text and its row would disagree in height. The same holds for the title and body rows and
      // their cells.
      return verdictRowHeight(shot_records::textHeight(shot_records::text(d.operating_message), 15, w - 30));
    }
    case 1: return titleRowHeight(shot_records::textHeight(shot_records::text(d.article_title), 20, w - 30));
    // A 4:3 box inside margins of 15 on each side: a width of 320 gives 290 * 3 / 4 = 217.5. The
    // cell code repeats this formula for the button and the cover, so change them together.
    case 2: return isShowVideo_ ? (w - 30) * 3 / 4 : 0;
    case 3: return isShowImage_ ? (w - 30) * 3 / 4 : 0;
    case 4: {
      return bodyRowHeight(shot_records::textHeight(shot_records::text(d.article_content), 18, w - 30));
    }
    default: return 0;
  }
}

double MyShotDetaViewController::headerHeight(int64_t section) const {
  switch (section) {
    // An optional section drops its header along with its row, so no gap is left behind. Title and
    // body always keep theirs.
    case 0: return isShowTop_ ? kHeaderHeight : 0;
    case 2: return isShowVideo_ ? kHeaderHeight : 0;
    case 3: return isShowImage_ ? kHeaderHeight : 0;
    default: return kHeaderHeight;
  }
}

double MyShotDetaViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return rowHeight(path.section, detailWidth());
}

std::shared_ptr<ui::View> MyShotDetaViewController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, detailWidth(), 20));
  header->setBackgroundColor(ui::Color::white());
  return header;
}

ui::TableViewCellRef MyShotDetaViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& path) {
  const double w = detailWidth();
  const ShotDetailModel* detail = shotDetailModel_.get();
  // Filled by whichever case runs. The title, verdict and body cells are refilled on every pass,
  // while the video and picture cells keep their subviews in members of this controller.
  ui::TableViewCellRef out;
  switch (path.section) {
    case 0: {
      auto cell = std::dynamic_pointer_cast<ShotDetailTopCell>(
          table.dequeueReusableCellWithIdentifier(ShotDetailTopCell::kReuseIdentifier));
      if (!cell) cell = ShotDetailTopCell::make();
      // The flag is passed in because the cell is asked for even when its section may be folded.
      cell->reSetCellWithDet(detail, nullptr, path, isShowTop_);
      out = cell;
      break;
    }
    case 1: {
      auto cell = std::dynamic_pointer_cast<ShotDetailTitieCell>(
          table.dequeueReusableCellWithIdentifier(ShotDetailTitieCell::kReuseIdentifier));
      if (!cell) cell = ShotDetailTitieCell::make();
      cell->reSetCellWithDet(detail, nullptr, path);
      out = cell;
      break;
    }
    case 2: {
      auto cell = std::dynamic_pointer_cast<ShotDetailVideoCell>(
          table.dequeueReusableCellWithIdentifier(ShotDetailVideoCell::kReuseIdentifier));
      const double height = (w - 30) * 3 / 4;
      // Button and icon are made once with the cell and come back with it on reuse; making them on
      // every pass would pile up buttons.
      if (!cell) {
        cell = ShotDetailVideoCell::make();
        playerButton_ = std::make_shared<ui::Button>(ui::Rect(15, 0, w - 30, height));
        playerButton_->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
        playerButton_->setClipsToBounds(true);
        playerButton_->setAccessibilityIdentifier("myshot_play");
        playerButton_->addTarget(this, &MyShotDetaViewController::playVideoButtonClick, ui::ControlEventTouchUpInside);
        cell->contentView().addSubview(playerButton_);
        // Centred in the button: at 290 by 217.5 the icon starts at (290 - 64) / 2 = 113 across
        // and (217.5 - 64) / 2 = 76.75 down.
        playIcon_ = std::make_shared<ui::ImageView>(ui::Rect((w - 30 - 64) / 2, (height - 64) / 2, 64, 64));
        playIcon_->setImage(ui::Image::named("video_play.png"));
        playerButton_->addSubview(playIcon_);
      }
      // The row is folded to nothing without a video; its button would still hang over the
      // pictures below it.
      if (playerButton_) playerButton_->setHidden(!isShowVideo_);
      if (playIcon_) playIcon_->setHidden(!isShowVideo_);
      // Set on every pass, also for a reused cell. The placeholder is passed along for the time
      // without a loaded cover.
      if (const auto* video = firstFileOfKind(shot_records::kVideoKind); video && playerButton_) {
        const std::string cover = shot_records::text(video->imgurl);
        playerButton_->setBackgroundImageWithUrl(cover, ui::ControlStateNormal,
                                                 EditionImages::getCurrentBundleImage(kPlaceholder));
        foundation::log::info("视频图片地址0------" + cover);
      }
      out = cell;
      break;
    }
    case 3: {
      auto cell = std::dynamic_pointer_cast<ShotDetailImageCell>(
          table.dequeueReusableCellWithIdentifier(ShotDetailImageCell::kReuseIdentifier));
      if (!cell) {
        cell = ShotDetailImageCell::make();
        const double height = (w - 30) * 3 / 4;
        coverView_ = AutoZoomImageView::initWithFrame(ui::Rect(15, 0, w - 30, height));
        coverView_->setType(2);
        coverView_->setClipsToBounds(true);
        coverView_->setBackgroundColor(ui::Color::clear());
        if (coverView_->imageView()) coverView_->imageView()->setBackgroundColor(ui::Color::clear());
        // The cover is the first picture in the file list. It is chosen only when the cell is
        // made; later passes change nothing but its visibility.
        if (const auto* picture = firstFileOfKind(shot_records::kPictureKind))
          coverView_->setImageUrl(shot_records::text(picture->imgurl),
                                  EditionImages::getCurrentBundleImage(kPlaceholder));
        // Placed at the lower left of the cover: with a height of 217.5 it runs from 187.5 to
        // 212.5, 5 points above the edge.
        auto label = std::make_shared<ui::Label>(ui::Rect(10, height - 30, 40, 25));
        label->setText("图集");
        label->setFont(ui::Font::systemFont(18));
        label->setTextColor(ui::Color::white());
        coverView_->addSubview(label);
        cell->contentView().addSubview(coverView_);
      }
      // Hidden for the same reason as the play button: a folded row does not by itself hide what
      // lies in it.
      if (coverView_) coverView_->setHidden(!isShowImage_);
      out = cell;
      break;
    }
    // Serves the body section and any other number, so `out` is set on every path before it is
    // used below.
    default: {
      auto cell = std::dynamic_pointer_cast<ShotDetailContentCell>(
          table.dequeueReusableCellWithIdentifier(ShotDetailContentCell::kReuseIdentifier));
      if (!cell) cell = ShotDetailContentCell::make();
      cell->reSetCellWithDet(detail, nullptr, path);
      out = cell;
      break;
    }
  }
  out->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return out;
}

void MyShotDetaViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Only the picture row answers a tap here; the video row is handled by its button.
  if (path.section != 3) return;
  std::vector<ImageZoomViewController::Element> pictures;
  // Collects every picture, not just the cover, in the order of the file list.
  for (const auto& file : dataFilesArray_)
    if (file->filetype == std::optional<std::string>(shot_records::kPictureKind))
      pictures.emplace_back(shot_records::text(file->imgurl));
  auto viewer = std::make_shared<ImageZoomViewController>();
  viewer->setImages(std::move(pictures));
  // Opens at the first picture, which is the one the cover was taken from.
  viewer->setIndex(0);
  if (auto* nav = navigationController()) nav->pushViewController(viewer, true);
}

void MyShotDetaViewController::playVideoButtonClick(ui::Control*) {
  // The address is missing while its request is still running, and also after it was refused or
  // failed, so the user is offered another try.
  if (!videoUrl_ || videoUrl_->empty()) {
    auto alert = ui::AlertView::make(kMissingAddressTitle, kMissingAddressMessage, sharedAs<MyShotDetaViewController>(),
                                     std::string("取消"), {"确定"});
    alert->show();
    return;
  }
  auto player = screenFromInterfaceFile<MyShotDetailVideoController>();
  if (!player) return;
  // The address has to be set before the push, because the player screen starts playing as soon as
  // its view has loaded.
  player->setVideoUrlString(*videoUrl_);
  if (auto* nav = navigationController()) nav->pushViewController(player, true);
}

void MyShotDetaViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int64_t buttonIndex) {
  foundation::log::info("-----------" + std::to_string(buttonIndex));
  // The cancel button has index 0 and the confirm button index 1, so only confirming sends the
  // address request again.
  if (buttonIndex == 1) loadVideoURL();
}

// ---- video screen ----

void MyShotDetailVideoController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Hidden without animation, so the bar is not seen sliding away over the black screen.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
  if (view()) view()->setBackgroundColor(ui::Color::black());
  creatVideoView();
}

void MyShotDetailVideoController::creatVideoView() {
  const double w = ui::Screen::mainBounds().width();
  bgViewHeightConstraint = w * 3 / 4;
  // Without the container from the interface builder there is nowhere to put a player, so nothing
  // is played.
  if (!bgView) return;
  const ui::Rect f = bgView->frame();
  bgView->setFrame(ui::Rect(f.x(), f.y(), f.width(), bgViewHeightConstraint));
  videoView_ = ui::Nib::loadFirst<VideoView>(VideoView::kInterfaceFile);
  if (!videoView_) return;
  videoView_->setFrame(bgView->bounds());
  // The player fills its container and keeps filling it if the container's size changes.
  videoView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  bgView->addSubview(videoView_);
  videoView_->setIsShot(true);
  // Comes last, once the player has its frame and its parent view. The address is the one the
  // detail page set.
  videoView_->playShotLive(videoUrlString_);
}

void MyShotDetailVideoController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
  // A push from the detail page shows the bar again; this screen plays without it.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void MyShotDetailVideoController::stopPlayer() {
  // Leaving by the back button can reach this twice, from `backBtnPre` and again from
  // `viewWillDisappear`; the second call finds no player and returns.
  if (!videoView_) return;
  videoView_->cansuo();
  // The container view holds a reference as well, so the player must leave it and the member must
  // be reset before it can be released.
  videoView_->removeFromSuperview();
  videoView_.reset();
}

void MyShotDetailVideoController::backClick(ui::Control* sender) { backBtnPre(sender); }

void MyShotDetailVideoController::backBtnPre(ui::Control* sender) {
  // Playback is ended before the base class handles the back action, so it does not run on during
  // the transition.
  stopPlayer();
  BaseViewController::backBtnPre(sender);
}

void MyShotDetailVideoController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Covers the ways of leaving that do not pass through the back button.
  stopPlayer();
  // The bar belongs to the shared navigation controller, so it must be put back or the screen
  // shown next would be without it.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

TVAPP_INTERFACE_REGISTRATIONS(MyShotDetaViewController) {
  // `screenFromInterfaceFile` in `playVideoButtonClick` depends on this registration: the builder
  // creates the video screen's views and fills `bgView`.
  ui::Nib::registerBuilder(MyShotDetailVideoController::kInterfaceFile, buildShotVideoScreen);
  registerScreen<MyShotDetailVideoController>();
}
