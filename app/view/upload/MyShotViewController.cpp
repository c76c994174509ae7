/*
 * Shows the user's own submissions as a paged list that can be narrowed by review state, with a
 * button leading to the editor. On loading, the screen resets its state, builds the table, ties it
 * to refreshing and then sends two requests: one for the list, one for the counts per state. The
 * counts feed a drop-down laid over the navigation controller's view; a tap there returns a row
 * index, which becomes the status sent with the next list request. List replies pass through the
 * hooks of the paging helper, which turn them into rows and redraw the table. Cells measure their
 * titles exactly as the table's height callback does, so the two must change together.
 */
#include "view/upload/MyShotViewController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/VoteIsRadioButton.h"
#include "view/upload/MyShotDetaViewController.h"
#include "view/upload/ShotEditController.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <cstdio>

namespace {

// Used for both the box behind the current entry and the separators; the drop colour below fills
// the cells and the table, so no seam shows between them.
const ui::Color kMyShotBoxColor = ui::Color::rgb255(105, 109, 120);
const ui::Color kMyShotDropColor = ui::Color::rgb255(82, 87, 100);

// The format must consume exactly one int. Text beyond 63 characters is cut off, since the buffer
// also holds the terminator.
std::string myShotFormatted(const char* format, int32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The page with its add button in the band below the list.
ui::Nib::Objects buildMyShot(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto* page = dynamic_cast<MyShotViewController*>(owner);
  // For an owner of another class there is nowhere to store the button or send its tap, so only
  // the plain white root is returned.
  if (!page) return {root};
  // Same sum as the list height in creatTableView, so the band starts exactly where the list ends;
  // change both together.
  const double bandTop = screen.height() - 64 - MyShotViewController::kBottomBandHeight;
  auto band = std::make_shared<ui::View>(ui::Rect(0, bandTop, screen.width(), MyShotViewController::kBottomBandHeight));
  band->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  page->addShotButton = std::make_shared<ui::Button>(ui::Rect(15, 5, screen.width() - 30, 35));
  page->addShotButton->setTitle(std::string("我要爆料"), ui::ControlStateNormal);
  page->addShotButton->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  page->addShotButton->setBackgroundColor(ui::Color::rgb255(0, 161, 221));
  page->addShotButton->layer().cornerRadius = 4;
  page->addShotButton->setAccessibilityIdentifier("addShotButton");
  page->addShotButton->addTarget(page, &MyShotViewController::addShotButtonClick, ui::ControlEventTouchUpInside);
  band->addSubview(page->addShotButton);
  root->addSubview(band);
  return {root};
}

}  // namespace

// ---- row ----

MyShotTableViewCell::MyShotTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// The parts are attached only after make_shared has returned, when the cell already has a shared
// owner; a constructor could not offer that.
std::shared_ptr<MyShotTableViewCell> MyShotTableViewCell::make() {
  auto cell = std::make_shared<MyShotTableViewCell>();
  cell->build();
  return cell;
}

// The y values of 0 are provisional: reSetCellWith places the time, icons and line once the row
// height is known. Only the state button keeps its frame. The title runs from 15 to w - 75, which
// leaves 5 pt before the button at w - 70.
void MyShotTableViewCell::build() {
  const double w = ui::Screen::mainBounds().width();
  titleLabel = std::make_shared<ui::Label>(ui::Rect(15, 10, w - 90, 22));
  titleLabel->setFont(ui::Font::systemFont(18));
  titleLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  // Zero lifts the line limit, so a long title wraps and is bounded only by the frame height set
  // in reSetCellWith.
  titleLabel->setNumberOfLines(0);
  timeLabel = std::make_shared<ui::Label>(ui::Rect(15, 0, 150, 20));
  timeLabel->setFont(ui::Font::systemFont(13));
  timeLabel->setTextColor(ui::Color::rgb255(153, 153, 153));
  stateImageView = std::make_shared<ui::ImageView>(ui::Rect(170, 0, 18, 14));
  videoImageView = std::make_shared<ui::ImageView>(ui::Rect(194, 0, 18, 14));
  stateButton = std::make_shared<VoteIsRadioButton>(ui::Rect(w - 70, 10, 60, 24));
  line_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0.5));
  line_->setBackgroundColor(ui::Color::rgb255(232, 232, 232));
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>{titleLabel, timeLabel, stateImageView, videoImageView,
                                                              stateButton, line_})
    contentView().addSubview(v);
}

// Expects the full measured height, not the capped one, because a capped value could never exceed
// the limit and select the tall row. The 40 pt are 10 above the title and 30 below for the time
// line. A title of 22 within the limit gives a row of 62: title from 10 to 32, time from 35 to 55.
double MyShotTableViewCell::rowHeightForTitleHeight(double titleHeight) {
  return titleHeight > kMaxTitleHeight ? kTallRowHeight : titleHeight + 40;
}

void MyShotTableViewCell::reSetCellWith(const std::vector<std::shared_ptr<ShotListDetailModel>>& rows,
                                        const ui::IndexPath& path) {
  // The sign is tested before the cast, as a negative row would turn into a huge unsigned index.
  if (path.row < 0 || static_cast<size_t>(path.row) >= rows.size() || !rows[static_cast<size_t>(path.row)]) return;
  const ShotListDetailModel& row = *rows[static_cast<size_t>(path.row)];
  const double w = ui::Screen::mainBounds().width();
  const std::string title = shot_records::text(row.article_title);
  // The label gets the capped height, while the row height below is worked out from the uncapped
  // one, as in the table's height callback.
  const double titleHeight =
      std::min(shot_records::textHeight(title, 18, w - 90), MyShotTableViewCell::kMaxTitleHeight);
  titleLabel->setText(title);
  titleLabel->setFrame(ui::Rect(15, 10, w - 90, titleHeight));
  const double rowHeight = rowHeightForTitleHeight(shot_records::textHeight(title, 18, w - 90));
  timeLabel->setText(shot_records::submissionTime(row.article_addtime));
  // The time, icons and line are placed upwards from the row's bottom edge, so they keep their
  // distance from it however tall the title is.
  timeLabel->setFrame(ui::Rect(15, rowHeight - 27, 150, 20));
  if (auto state = shot_records::reviewState(row.article_status)) stateButton->setReviewProcessBtnType(state->type);
  const bool pictures = shot_records::hasMedia(row.article_img_num);
  const bool videos = shot_records::hasMedia(row.article_video_num);
  // The first slot stands for whichever medium exists and the second is needed only for both.
  // Pictures alone show the picture icon in the first slot, videos alone the camera, both show
  // camera then picture, and neither hides the two slots.
  stateImageView->setHidden(!pictures && !videos);
  videoImageView->setHidden(!(pictures && videos));
  stateImageView->setImage(ui::Image::named(videos ? "myshot_drafts-camera.png" : "myshot_drafts-img.png"));
  videoImageView->setImage(ui::Image::named("myshot_drafts-img.png"));
  stateImageView->setFrame(ui::Rect(170, rowHeight - 24, 18, 14));
  videoImageView->setFrame(ui::Rect(194, rowHeight - 24, 18, 14));
  line_->setFrame(ui::Rect(0, rowHeight - 0.5, w, 0.5));
}

// ---- drop-down entry ----

MyShotAlertTableViewCell::MyShotAlertTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<MyShotAlertTableViewCell> MyShotAlertTableViewCell::make() {
  auto cell = std::make_shared<MyShotAlertTableViewCell>();
  cell->build();
  return cell;
}

void MyShotAlertTableViewCell::build() { creatUI(); }

// The highlight box goes in first so that the labels draw on top of it, and it stays hidden until
// resetCellWith finds the current entry. The box ends at 44 and the line lies at 49 to 50, so the
// content takes up 50 pt.
void MyShotAlertTableViewCell::creatUI() {
  setBackgroundColor(kMyShotDropColor);
  contentView().setBackgroundColor(kMyShotDropColor);
  bgGrayView = std::make_shared<ui::View>(ui::Rect(5, 6, 150, 38));
  bgGrayView->setBackgroundColor(kMyShotBoxColor);
  bgGrayView->layer().cornerRadius = 4;
  bgGrayView->layer().borderWidth = 1;
  bgGrayView->layer().borderColor = kMyShotBoxColor;
  bgGrayView->setHidden(true);
  lineLabel = std::make_shared<ui::View>(ui::Rect(5, 6 + 38 + 5, 150, 1));
  lineLabel->setBackgroundColor(kMyShotBoxColor);
  titleLabel = std::make_shared<ui::Label>(ui::Rect(10, 10, 100, 30));
  titleLabel->setFont(ui::Font::systemFont(15));
  titleLabel->setTextColor(ui::Color::white());
  numberLabel = std::make_shared<ui::Label>(ui::Rect(110, 10, 40, 30));
  numberLabel->setFont(ui::Font::systemFont(12));
  numberLabel->setTextColor(ui::Color::rgb255(200, 200, 200));
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>{bgGrayView, lineLabel, titleLabel, numberLabel})
    contentView().addSubview(v);
}

void MyShotAlertTableViewCell::resetCellWith(const std::vector<std::shared_ptr<ShotArticleCountModel>>& counts,
                                             const ui::IndexPath& path, const std::string& articleId) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= counts.size() || !counts[static_cast<size_t>(path.row)]) return;
  const ShotArticleCountModel& entry = *counts[static_cast<size_t>(path.row)];
  char* end = nullptr;
  // The filter is kept as text for the request but the entries carry numbers, hence the parse.
  // Text without leading digits gives 0 and would therefore mark an entry whose id is 0.
  const long current = std::strtol(articleId.c_str(), &end, 10);
  bgGrayView->setHidden(entry.article_user_count_id != current);
  // The fourth entry has no separator under it. The test is on the fixed index 3, not on the
  // length of the list.
  lineLabel->setHidden(path.row == 3);
  titleLabel->setText(shot_records::text(entry.name));
  numberLabel->setText(foundation::countText(entry.num) + "条");
}

// ---- drop-down ----

MyShotAlertView::MyShotAlertView(const ui::Rect& frame, std::vector<std::shared_ptr<ShotArticleCountModel>> counts,
                                 std::string articleId)
    : countArray_(std::move(counts)), articleIdString_(std::move(articleId)) {
  // Only the frame is set here; make() calls build() afterwards, which reads the frame back to lay
  // out the parts.
  setFrame(frame);
}

std::shared_ptr<MyShotAlertView> MyShotAlertView::make(const ui::Rect& frame,
                                                       std::vector<std::shared_ptr<ShotArticleCountModel>> counts,
                                                       std::string articleId) {
  auto view = std::make_shared<MyShotAlertView>(frame, std::move(counts), std::move(articleId));
  view->build();
  return view;
}

// The top 8 pt belong to the arrow and the rest to the table: a frame of 160 by 208 puts the arrow
// at x 110 and leaves a table of 160 by 200. Scrolling is off, so entries that do not fit this
// height cannot be reached.
void MyShotAlertView::build() {
  const ui::Rect frame = this->frame();
  const double w = frame.width(), h = frame.height();
  auto arrow = std::make_shared<ui::ImageView>(ui::Rect(w - 50, 0, 20, 8));
  arrow->setImage(ui::Image::named("myshot_gerenzhongxin.png"));
  addSubview(arrow);
  alertTableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 8, w, h - 8), ui::TableViewStyle::Plain);
  alertTableView_->setScrollEnabled(false);
  alertTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  alertTableView_->setClipsToBounds(true);
  alertTableView_->layer().cornerRadius = 4;
  alertTableView_->layer().borderWidth = 1;
  alertTableView_->layer().borderColor = kMyShotDropColor;
  alertTableView_->setBackgroundColor(kMyShotDropColor);
  alertTableView_->setDataSource(this);
  alertTableView_->setTableDelegate(this);
  addSubview(alertTableView_);
}

ui::TableViewCellRef MyShotAlertView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<MyShotAlertTableViewCell>(
      table.dequeueReusableCellWithIdentifier(MyShotAlertTableViewCell::kReuseIdentifier));
  // The cast yields null both when no cell came back and when it is of another class, so either
  // case ends in a new cell.
  if (!cell) cell = MyShotAlertTableViewCell::make();
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->resetCellWith(countArray_, path, articleIdString_);
  return cell;
}

void MyShotAlertView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Hands on the row index, not the state's id; chooseFilter looks the entry up. Without a block a
  // tap does nothing.
  if (tapRowBlock_) tapRowBlock_(path.row);
}

// ---- screen ----

void MyShotViewController::viewDidLoad() {
  // The order matters: setupRefresh dereferences the table that creatTableView makes, and loadData
  // sends the status that creatBaseData sets.
  BaseViewController::viewDidLoad();
  if (view()) view()->setBackgroundColor(ui::Color::white());
  setTitle(kTitle);
  creatBaseData();
  creatTableView();
  setupRefresh();
  loadData();
  getArticleUserCountRequest();
}

void MyShotViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
  // Built anew on each appearance because viewWillDisappear takes it away; the remembered filter
  // name restores its title.
  creatNavRightButton();
}

void MyShotViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The button and the drop-down hang in the navigation controller's view, not in this screen's
  // own, so they would stay on top of the next screen if not removed here.
  if (allButton_) allButton_->removeFromSuperview();
  if (isShow_) disMissAlertView();
}

void MyShotViewController::creatBaseData() {
  dataArray_.clear();
  articleCountArray_.clear();
  paraStatusString_ = shot_records::kAllStates;
}

void MyShotViewController::creatTableView() {
  const ui::Rect screen = ui::Screen::mainBounds();
  myShotTableView_ = std::make_shared<ui::TableView>(
      ui::Rect(0, 0, screen.width(), screen.height() - 64 - kBottomBandHeight), ui::TableViewStyle::Plain);
  myShotTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  myShotTableView_->setDataSource(this);
  myShotTableView_->setTableDelegate(this);
  if (view()) view()->addSubview(myShotTableView_);
}

void MyShotViewController::setupRefresh() {
  // The table must exist by now, as it is dereferenced unchecked. The header restarts the list and
  // the footer asks for the next page.
  addHeaderWithTarget(*myShotTableView_, this, &MyShotViewController::loadData);
  addFooterWithTarget(*myShotTableView_, this, &MyShotViewController::loadMore);
}

void MyShotViewController::creatNavRightButton() {
  auto* nav = navigationController();
  if (!nav || !nav->view()) return;
  // Drops the former button first, so two appearances in a row do not stack two of them.
  if (allButton_) allButton_->removeFromSuperview();
  const double w = ui::Screen::mainBounds().width();
  allButton_ = std::make_shared<VoteIsRadioButton>(ui::Rect(w - 100, 27, 100, 30));
  // A missing name and an empty one both fall back to the label for all states.
  const std::string title = navRightBtnTitleString_.value_or(std::string());
  allButton_->setTitle(title.empty() ? std::string("全部") : title, ui::ControlStateNormal);
  allButton_->setImage(ui::Image::named(kFilterImage), ui::ControlStateNormal);
  allButton_->titleLabel().setFont(ui::Font::systemFont(18));
  allButton_->setTitleColor(ui::Color::rgb255(68, 68, 68), ui::ControlStateNormal);
  // The two insets divide the 100 pt width at 70: the title keeps the left part and the icon the
  // remaining 30.
  allButton_->setTitleEdgeInsets(ui::EdgeInsets{0, 0, 0, 30});
  allButton_->setImageEdgeInsets(ui::EdgeInsets{0, 70, 0, 0});
  allButton_->setAccessibilityIdentifier("myshot_filter");
  allButton_->addTarget(this, &MyShotViewController::allButtonClick, ui::ControlEventTouchUpInside);
  nav->view()->addSubview(allButton_);
}

// The status is read when a request is sent, so further pages carry the same filter as long as
// chooseFilter has not changed it.
Json MyShotViewController::listParameters(int64_t page) const {
  return {{"page", std::to_string(page)}, {"pagesize", shot_records::kPageSize}, {"article_status", paraStatusString_}};
}

// The first load, a pull on the header, a new filter and a finished edit all come through here, so
// they share the hooks of pagingSetup.
void MyShotViewController::loadData() { paged_.refresh(true); }

void MyShotViewController::loadMore() { paged_.more(); }

// The hooks capture a bare this, so they must not be called once the controller is gone.
MyShotViewController::Paged::Setup MyShotViewController::pagingSetup() {
  Paged::Setup setup;
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    ShotService::sharedInstance().requestWithInfo(listParameters(pull.request.page), shot_records::kListAction, "POST",
                                                  std::move(done), std::move(failed));
  };
  // The records have no end: an empty page still moves the counter on.
  setup.emptyPageCounts = true;
  // The records of a reply come with the counts of the list model, kept for the filter. A first
  // page whose list is no list empties the table; a reply without data is no page.
  setup.rows = [this](const ResponseModel& reply, const Paged::Pull& pull) -> std::optional<Paged::Rows> {
    // An empty optional and an empty Rows mean different things: the first says the reply held no
    // page, the second is a valid page with nothing in it.
    if (!reply.data().is_object()) return std::nullopt;
    // Replaced by each reply with data, later pages included, so it describes the latest reply and
    // not the whole list.
    shotListModel_ = BaseModel::make<ShotListModel>(reply.data());
    if (!pull.more && !shotListModel_->list.is_array()) return Paged::Rows();
    return shot_records::rowsOf(*shotListModel_);
  };
  // Looked up on each call instead of being captured, since the table exists only after
  // creatTableView.
  setup.list = [this]() -> ui::ScrollView* { return myShotTableView_.get(); };
  // The first page's HUD ends with a reply's success, or turns into the failure's message.
  setup.showHud = [] { AlertTool::showHUD(std::string()); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { AlertTool::showErrorHUD(reply.refusalText()); };
  setup.undelivered = [](const std::string& error, const Paged::Pull&) { AlertTool::showErrorHUD(error); };
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool listed) {
    // The HUD goes away before the checks, so it also ends for a reply that brought no rows.
    AlertTool::dismissHUD();
    if (!listed || !myShotTableView_) return;
    // Relies on the rows hook having stored this reply's model and on dataArray_ already holding
    // its rows. Only a first page with a real list decides visibility: no rows hide the table, and
    // a later first page with rows brings it back. Further pages leave it as it is.
    if (!pull.more && shotListModel_->list.is_array()) myShotTableView_->setHidden(dataArray_.empty());
    myShotTableView_->reloadData();
  };
  return setup;
}

void MyShotViewController::getArticleUserCountRequest() {
  Json parameters = Json::object();
  auto& users = UserService::sharedInstance();
  // The token is sent only when the user is logged in and a token exists; otherwise the request
  // goes out with an empty object.
  if (users.isLogin())
    if (auto token = users.auth()) parameters["auth"] = *token;
  AlertTool::showHUD(std::string());
  // The reply may arrive after the screen has been closed; a weak reference lets the screen go and
  // the handler then stops at the failed lock.
  std::weak_ptr<MyShotViewController> weak = sharedAs<MyShotViewController>();
  ShotService::sharedInstance().requestWithInfo(
      parameters, shot_records::kCountAction, "POST",
      [weak](const ResponseModel& reply) {
        // A refusal leaves the counts already held untouched, so the filter goes on working with
        // them.
        if (reply.code() != 0) {
          AlertTool::dismissHUD();
          AlertTool::showMessage(reply.refusalText());
          return;
        }
        // Done before the lock, so the HUD also disappears when the screen no longer exists.
        AlertTool::dismissHUD();
        auto self = weak.lock();
        if (!self || !reply.data().is_array()) return;
        self->articleCountArray_ = modelsFromArray<ShotArticleCountModel>(reply.data());
      },
      [](const std::string& error) {
        AlertTool::dismissHUD();
        AlertTool::showMessage(error);
      });
}

void MyShotViewController::allButtonClick() {
  // The flag is flipped before either call. showAlertView sets it back to false on the paths where
  // nothing opens, so the next tap tries again instead of closing something that is not there.
  const bool wasShown = isShow_;
  isShow_ = !isShow_;
  if (wasShown)
    disMissAlertView();
  else
    showAlertView();
}

void MyShotViewController::showAlertView() {
  auto* nav = navigationController();
  // Without counts there is nothing to choose from, so the user is asked whether to load them
  // again; the answer arrives in alertViewClickedButtonAtIndex.
  if (articleCountArray_.empty()) {
    auto alert = ui::AlertView::make(kReloadTitle, kReloadMessage, sharedAs<MyShotViewController>(),
                                     std::string("取消"), {"确定"});
    alert->show();
    isShow_ = false;
    return;
  }
  if (!nav || !nav->view()) {
    isShow_ = false;
    return;
  }
  const ui::Rect screen = ui::Screen::mainBounds();
  // A full-screen button under the drop-down catches taps elsewhere and closes it. It must be
  // added before the drop-down, or it would cover the entries too.
  clearButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, screen.width(), screen.height()));
  clearButton_->setBackgroundColor(ui::Color::black().withAlpha(0.1));
  clearButton_->setAccessibilityIdentifier("myshot_dim");
  clearButton_->addTarget(this, &MyShotViewController::touchTapClick, ui::ControlEventTouchUpInside);
  nav->view()->addSubview(clearButton_);
  // The frame ends 10 pt from the right edge, and the arrow's centre, 120 pt into it, falls at w -
  // 50, the centre of the filter button. On a width of 375 that is x 325. The counts are copied,
  // so a later reply does not alter an open drop-down.
  alertView_ =
      MyShotAlertView::make(ui::Rect(screen.width() - 170, 55, 160, 208), articleCountArray_, paraStatusString_);
  nav->view()->addSubview(alertView_);
  // The controller holds the drop-down and the drop-down holds this block, so a strong capture
  // would keep both alive in a cycle.
  std::weak_ptr<MyShotViewController> weak = sharedAs<MyShotViewController>();
  alertView_->tableViewDidSelecetedWithBlock([weak](int64_t index) {
    if (auto self = weak.lock()) self->chooseFilter(index);
  });
}

void MyShotViewController::chooseFilter(int64_t index) {
  // Closes first, so the drop-down goes away even when the index turns out not to match an entry.
  disMissAlertView();
  // The index comes from the drop-down's own copy of the counts, while the lookup uses the current
  // list, which a reply may have replaced meanwhile.
  if (index < 0 || static_cast<size_t>(index) >= articleCountArray_.size()) return;
  const auto& entry = articleCountArray_[static_cast<size_t>(index)];
  // Must be set before loadData, which builds its parameters from it.
  paraStatusString_ = myShotFormatted("%d", entry->article_user_count_id);
  navRightBtnTitleString_ = entry->name;
  loadData();
  // The visible button is retitled directly, because creatNavRightButton reads the stored name
  // only on the next appearance.
  if (allButton_) allButton_->setTitle(shot_records::text(entry->name), ui::ControlStateNormal);
}

// Can be called repeatedly, open or not. The pointers are kept on purpose of lifetime: this also
// runs inside the drop-down's own tap block, and releasing the view here could destroy it and the
// block in mid-call. showAlertView replaces both views next time.
void MyShotViewController::disMissAlertView() {
  isShow_ = false;
  if (alertView_) {
    alertView_->setHidden(true);
    alertView_->removeFromSuperview();
  }
  if (clearButton_) {
    clearButton_->setHidden(true);
    clearButton_->removeFromSuperview();
  }
}

void MyShotViewController::touchTapClick(ui::Control*) { disMissAlertView(); }

void MyShotViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int64_t buttonIndex) {
  // Index 1 is the confirming button. The reply only stores the counts, so the user has to tap the
  // filter again to open the drop-down.
  if (buttonIndex == 1) getArticleUserCountRequest();
}

void MyShotViewController::addShotButtonClick(ui::Control*) {
  auto editor = screenFromInterfaceFile<ShotEditController>();
  auto* nav = navigationController();
  if (!editor || !nav) return;
  nav->pushViewController(editor, true);
  std::weak_ptr<MyShotViewController> weak = sharedAs<MyShotViewController>();
  // A finished edit can change both the list and the counts per state, so both are requested
  // again; the list keeps the current filter. The weak reference keeps the editor's block from
  // prolonging this screen's life.
  editor->doSomethingDidFinish([weak] {
    if (auto self = weak.lock()) {
      self->loadData();
      self->getArticleUserCountRequest();
    }
  });
}

ui::TableViewCellRef MyShotViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<MyShotTableViewCell>(
      table.dequeueReusableCellWithIdentifier(MyShotTableViewCell::kReuseIdentifier));
  if (!cell) cell = MyShotTableViewCell::make();
  // Filled on each request, since a reused cell still carries another row's content.
  cell->reSetCellWith(dataArray_, path);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

double MyShotViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // A row outside the list gets no height, matching reSetCellWith, which leaves such a row
  // unfilled.
  if (path.row < 0 || static_cast<size_t>(path.row) >= dataArray_.size()) return 0;
  const double w = ui::Screen::mainBounds().width();
  // Font size 18 and width w - 90 must equal those in reSetCellWith, otherwise the time line and
  // separator would miss the row's real bottom edge.
  return MyShotTableViewCell::rowHeightForTitleHeight(shot_records::textHeight(
      shot_records::text(dataArray_[static_cast<size_t>(path.row)]->article_title), 18, w - 90));
}

void MyShotViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (isShow_) disMissAlertView();
  if (path.row < 0 || static_cast<size_t>(path.row) >= dataArray_.size()) return;
  auto detail = std::make_shared<MyShotDetaViewController>();
  // Only the id is handed over, and before the push, so it is in place when the detail screen
  // loads its view.
  detail->setArticle_id(shot_records::text(dataArray_[static_cast<size_t>(path.row)]->article_id));
  if (auto* nav = navigationController()) nav->pushViewController(detail, true);
}

TVAPP_INTERFACE_REGISTRATIONS(MyShotViewController) {
  // The builder and the openable entry below use the same interface name constant, so renaming it
  // keeps them in step.
  ui::Nib::registerBuilder(MyShotViewController::kInterfaceFile, buildMyShot);
  // The user centre's row "我的随手拍" leads here; the shell's `open` does too.
  registerScreen<MyShotViewController>();
  OpenableScreens::addWithoutInputs<MyShotViewController>(MyShotViewController::kInterfaceFile, "MyShotViewController");
}
