/*
 * Shows one store item and lets the user order or share it. The registered builder creates the
 * views and their starting heights; viewDidLoad covers the page and asks for the item by its id.
 * showReply keeps the item, decides whether it can be ordered and calls refreshView, which
 * measures the texts, updates the height fields and has layoutPage turn them into frames before
 * the rows reload. The height fields are thus the shared state between building, refreshing and
 * laying out. exchange and share both work from the kept item and do nothing before it has come.
 */
#include "view/store/StoreDetailController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "service/StatisticsService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ShareModalView.h"
#include "view/common/ViewTool.h"
#include "view/store/StoreDetailCell.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreExchangeController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Url.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

constexpr double kTopBarHeight = 64;
constexpr double kBottomBarHeight = 50;
// The picture is a little less than half as tall as it is wide.
constexpr double kPictureRatio = 2.06;
// Handed to the text measure; the same grey that the row cell draws its text in.
const ui::Color kDetailGrey = ui::Color::rgb255(70, 70, 70);

// The interface file: a scrolling page with the block above the rows (picture, title, exchanged
// count and deadline, description) and the rows under it, and the price bar fixed at the bottom.
ui::Nib::Objects buildStoreDetail(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  auto page = dynamic_cast<StoreDetailController*>(owner);
  // An owner of another type has no outlets to fill and gets just the grey background view.
  if (!page) return {root};
  page->scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, screen.height() - kTopBarHeight));
  page->scrollView->setAlwaysBounceVertical(true);
  page->topView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  page->topView->setBackgroundColor(ui::Color::white());
  page->topImgViewHeightConstraint = w / kPictureRatio;
  page->topImgCollView = std::make_shared<ui::View>(ui::Rect(0, 0, w, page->topImgViewHeightConstraint));
  page->titLabel = std::make_shared<ui::Label>();
  page->titLabel->setFont(ui::Font::boldSystemFont(18));
  page->titLabel->setNumberOfLines(0);
  page->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  page->titleLabelHeightConstraint = 22;
  // The exchanged count and the deadline are buttons used only to show text, so they take no
  // touches.
  auto smallButton = [] {
    auto button = std::make_shared<ui::Button>();
    button->titleLabel().setFont(ui::Font::systemFont(13));
    button->setTitleColor(ui::Color::rgb255(146, 146, 146), ui::ControlStateNormal);
    button->setUserInteractionEnabled(false);
    return button;
  };
  page->exchangeInfoBtn = smallButton();
  page->exchangeTimeBtn = smallButton();
  page->desTextView = std::make_shared<ui::TextView>();
  page->desTextViewHeightConstraint = 30;
  // Picture, 10, title, 8, the count line of 20, 8, description, 10.
  page->topViewHeightConstraint = page->topImgViewHeightConstraint + 10 + page->titleLabelHeightConstraint + 8 + 20 +
                                  8 + page->desTextViewHeightConstraint + 10;
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{page->topImgCollView, page->titLabel, page->exchangeInfoBtn,
                                                          page->exchangeTimeBtn, page->desTextView})
    page->topView->addSubview(v);
  page->tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, 0));
  page->tableView->setScrollEnabled(false);
  page->tableView->setDataSource(page);
  page->tableView->setTableDelegate(page);
  page->scrollView->addSubview(page->topView);
  page->scrollView->addSubview(page->tableView);
  root->addSubview(page->scrollView);

  // Added to the root and not to the scroll view, so it stays put while the page scrolls. With a
  // screen height of 568 it starts at 568 - 64 - 50 = 454.
  page->bottomView =
      std::make_shared<ui::View>(ui::Rect(0, screen.height() - kTopBarHeight - kBottomBarHeight, w, kBottomBarHeight));
  page->bottomView->setBackgroundColor(ui::Color::white());
  page->goldLabel = std::make_shared<ui::Label>(ui::Rect(15, 0, w - 140, kBottomBarHeight));
  page->goldLabel->setFont(ui::Font::systemFont(16));
  page->goldLabel->setTextColor(ui::Color::rgb255(226, 18, 0));
  page->exchangeBtn = std::make_shared<ui::Button>(ui::Rect(w - 120, 8, 105, kBottomBarHeight - 16));
  page->exchangeBtn->setTitle("立即兑换", ui::ControlStateNormal);
  page->exchangeBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  page->exchangeBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));
  page->exchangeBtn->layer().cornerRadius = 4;
  page->exchangeBtn->addTarget(page, &StoreDetailController::exchange, ui::ControlEventTouchUpInside);
  page->bottomView->addSubview(page->goldLabel);
  page->bottomView->addSubview(page->exchangeBtn);
  // Hidden and deaf to touches until refreshView knows that the item can be ordered.
  page->bottomView->setHidden(true);
  page->bottomView->setUserInteractionEnabled(false);
  root->addSubview(page->bottomView);
  // Comes last, because layoutPage returns at once while the scroll view, top view or table is
  // missing.
  page->layoutPage();
  return {root};
}

struct DetailRow {
  const char* image;
  const char* title;
};
constexpr DetailRow kRows[] = {
    {"store_exchange_way", "领取方式"}, {"store_exchange_info", "兑换说明"}, {"store_exchange_store", "商家信息"}};
// Has to match the length of kRows, the cases in rowContent and the three heights that refreshView
// adds up; a new row touches all of them.
constexpr int64_t kRowCount = 3;

}  // namespace

StoreDetailController::~StoreDetailController() = default;

// Places everything from the height fields and measures nothing itself, so whoever changes a field
// must call it again. With a picture of 155.3 and a title of 22, the title starts at 165.3, the
// count line at 195.3 and the description at 223.3.
void StoreDetailController::layoutPage() {
  if (!scrollView || !topView || !tableView) return;
  const double w = ui::Screen::mainBounds().width();
  double y = topImgViewHeightConstraint + 10;
  if (topImgCollView) topImgCollView->setFrame(ui::Rect(0, 0, w, topImgViewHeightConstraint));
  if (titLabel) titLabel->setFrame(ui::Rect(10, y, w - 20, titleLabelHeightConstraint));
  y += titleLabelHeightConstraint + 8;
  if (exchangeInfoBtn) exchangeInfoBtn->setFrame(ui::Rect(10, y, (w - 20) / 2, 20));
  if (exchangeTimeBtn) exchangeTimeBtn->setFrame(ui::Rect(w / 2, y, (w - 20) / 2, 20));
  // The count line's 20 and the gap of 8 under it.
  y += 28;
  if (desTextView) desTextView->setFrame(ui::Rect(10, y, w - 20, desTextViewHeightConstraint));
  topView->setFrame(ui::Rect(0, 0, w, topViewHeightConstraint));
  tableView->setFrame(ui::Rect(0, topViewHeightConstraint + 10, w, tableViewHeightConstraint));
  // The content ends where the table ends, so the table's height also decides how far the page
  // scrolls.
  scrollView->setContentSize({w, tableView->frame().maxY()});
}

void StoreDetailController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const ui::Rect screen = ui::Screen::mainBounds();
  showLoadingView("", ui::Rect(0, 0, screen.width(), screen.height() - kTopBarHeight));
  if (tableView) tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  auto shareButton = std::make_shared<ui::Button>();
  shareButton->setBackgroundImage(ui::Image::named("store_share"), ui::ControlStateNormal);
  shareButton->sizeToFit();
  shareButton->addTarget(this, &StoreDetailController::share, ui::ControlEventTouchUpInside);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(shareButton));
  // Sent last, when the cover and the share button are in place; the id must have been set by now.
  loadData();
}

void StoreDetailController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void StoreDetailController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void StoreDetailController::loadData() {
  // An id that is missing is asked for like any other: the station's refusal shows.
  Json params = {{"channel", 0}, {"dosubmit", 1}, {"fa_id", faId_}};
  // A weak hold, so that a reply for a page already closed is dropped.
  std::weak_ptr<StoreDetailController> weak = sharedAs<StoreDetailController>();
  FunService::sharedInstance().requestWithInfo(
      params, kAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showReply(reply);
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->showFailure();
      });
}

void StoreDetailController::showReply(const ResponseModel& reply) {
  dismissHUD();
  if (reply.code() != 0) {
    store_display::showRefusal(reply);
    return;
  }
  const Json& data = reply.data();
  // The item is the first element of a list; data of another shape leaves the kept item as it was.
  if (!data.is_array() || data.empty() || !data.front().is_object()) return;
  storeModel_ = BaseModel::make<StoreModel>(data.front());
  // The two checks run in this order so that the price has the last word: an item marked
  // exchangeable with the price "abc" ends up without the bar.
  if (store_display::isExchangeable(*storeModel_)) isCanExchange_ = true;
  // Nothing can be ordered at a price beyond reason: the item is shown without its bottom bar.
  if (!store_display::hasPrice(*storeModel_)) isCanExchange_ = false;
  refreshView();
}

void StoreDetailController::showFailure() {
  // The retry is wired up only when changeLoadingView hands back a control to attach it to.
  if (auto retry = changeLoadingView(kReloadText)) {
    setIsReLoading(true);
    retry->addTarget(this, &BaseViewController::reloadDataR, ui::ControlEventTouchUpInside);
  }
}

void StoreDetailController::refreshView() {
  if (!storeModel_) return;
  const StoreModel& item = *storeModel_;
  const double w = ui::Screen::mainBounds().width();
  // The old heights are read before the fields are overwritten below, because the new top height
  // is worked out as a difference from them.
  const double oldTop = std::trunc(topViewHeightConstraint);
  const double oldTitle = std::trunc(titleLabelHeightConstraint);
  const double oldDescription = std::trunc(desTextViewHeightConstraint);

  // The picture view is made on the first refresh and reused after that; later refreshes only give
  // it a new address.
  if (!topImgView_ && topImgCollView) {
    topImgView_ = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, w, w / kPictureRatio));
    topImgView_->setType(2);
    topImgCollView->addSubview(topImgView_);
    topImgCollView->setClipsToBounds(true);
  }
  if (topImgView_)
    if (auto picture = store_display::firstPicture(item)) topImgView_->setImageUrl(*picture, nullptr);

  if (exchangeInfoBtn) exchangeInfoBtn->setTitle(store_display::exchangedText(item), ui::ControlStateNormal);
  if (exchangeTimeBtn)
    exchangeTimeBtn->setTitle("兑奖截止日期：" + item.fa_end_time.value_or(""), ui::ControlStateNormal);

  const std::string title = item.fa_title.value_or("");
  // Measured with the width and bold 18 pt font that the title label has, since another width or
  // font would break the lines elsewhere and give a wrong height.
  titleLabelHeightConstraint =
      ViewTool::heightNSString(title, static_cast<float>(w - 20), ui::Font::boldSystemFont(18));
  if (titLabel) titLabel->setText(title);

  if (desTextView) {
    // The text goes in first, because the measure below is handed this view along with the text.
    desTextView->setText(item.fa_info.value_or(""));
    desTextViewHeightConstraint = ViewTool::heightNSString(
        desTextView->text(), desTextView.get(), 6, ui::Font::systemFont(16), kDetailGrey, static_cast<float>(w - 20));
  }
  // Only the changes of the two texts are added, so the picture and the gaps stay counted. From
  // 263, a title growing from 22 to 43 and a description from 30 to 80 give 263 + 21 + 50 = 334.
  topViewHeightConstraint =
      oldTop + titleLabelHeightConstraint - oldTitle + desTextViewHeightConstraint - oldDescription;

  // The table does not scroll by itself, so its frame has to hold all the rows: heights of 111, 91
  // and 91 make 293, or 333 with the space added for the bar.
  tableViewHeightConstraint = static_cast<double>(cellHeight(0) + cellHeight(1) + cellHeight(2));
  if (isCanExchange_) tableViewHeightConstraint += kBottomBarSpace;

  if (bottomView) {
    bottomView->setHidden(!isCanExchange_);
    bottomView->setUserInteractionEnabled(isCanExchange_);
  }
  // The price is written only when the bar shows; a hidden bar keeps its old text.
  if (isCanExchange_ && goldLabel) goldLabel->setText(store_display::detailPriceText(item));

  // Frames first, then the rows, and the cover comes off last, so that the user first sees the
  // page complete.
  layoutPage();
  if (tableView) tableView->reloadData();
  dismissLoadingView();
}

// The cases follow the order of kRows, which supplies the icon and title for the same index. A
// text the item lacks becomes an empty string, and the row still shows.
std::string StoreDetailController::rowContent(int64_t row) const {
  if (!storeModel_) return {};
  switch (row) {
    case 0: return storeModel_->fa_way_text.value_or("");
    case 1: return storeModel_->fa_exchange_text.value_or("");
    case 2: return storeModel_->fa_store_text.value_or("");
    default: return {};
  }
}

double StoreDetailController::heightForTextView(int64_t lineSpacing, const std::string& content) {
  // Measured as the row's text view draws it: holding the content, at that view's width (the
  // measure reads the text view's own text, so an empty one measures a single line whatever the
  // content).
  const double width = StoreDetailCell::contentTextWidth();
  auto scratch = std::make_shared<ui::TextView>(ui::Rect(0, 0, width, 20));
  scratch->setText(content);
  return ViewTool::heightNSString(content, scratch.get(), static_cast<float>(lineSpacing), ui::Font::systemFont(16),
                                  kDetailGrey, static_cast<float>(width));
}

// The fraction is cut off before 20 is added: a text of 40.7 gives 91.7, then 91, then 111. The
// added 20 more than makes up for the lost fraction. A row outside the table gets 71, the height
// the cell is built with.
int64_t StoreDetailController::cellHeight(int64_t row) {
  if (row < 0 || row >= kRowCount) return 71;
  // The spacing of 6 is the one updateCell styles the text with; a change to one needs the other.
  const double h = heightForTextView(6, rowContent(row));
  return static_cast<int64_t>(h + StoreDetailCell::kChromeHeight) + 20;
}

int64_t StoreDetailController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) { return kRowCount; }

ui::TableViewCellRef StoreDetailController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Each call loads a new cell instead of reusing one, so no content of another row can linger.
  auto cell = ui::Nib::loadFirst<StoreDetailCell>(StoreDetailCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  if (path.row >= 0 && path.row < kRowCount) {
    const DetailRow& row = kRows[path.row];
    cell->updateCell(ui::Image::named(row.image), row.title, rowContent(path.row), cellHeight(path.row));
  }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

// The same cellHeight feeds the table's total in refreshView and the cell's text view, which keeps
// the three in step.
double StoreDetailController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return static_cast<double>(cellHeight(path.row));
}

// The rows lead nowhere; a tap only loses its highlight.
void StoreDetailController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
}

void StoreDetailController::exchange() {
  if (!storeModel_) return;
  auto form = screenFromInterfaceFile<StoreExchangeController>();
  auto* nav = navigationController();
  if (form && nav) {
    // The form gets the item before it is pushed, so it already has it when it comes on screen.
    form->setStore(storeModel_);
    nav->pushViewController(form, true);
  }
  // Reported for every tap once an item is there, even when the form could not be opened.
  StatisticsService::sharedInstance().actionBtnClick("StoreDetailController", "立即兑换",
                                                     static_cast<int64_t>(foundation::now()),
                                                     "Zolla掌柜_" + storeModel_->fa_title_short.value_or(""));
}

std::string StoreDetailController::shareUrl(const std::string& faId) {
  std::string host = ConfigService::sharedInstance().value("kStoreWebHost").value_or("");
  if (host.empty()) {
    // Every edition names its store web host; without one there is no public page to point at.
    foundation::log::error("store share: the edition names no kStoreWebHost");
    return "";
  }
  // back() needs a host that is not empty, which the return above ensures. A host with or without
  // a final slash gives the same address, so the id 12 always ends in "/share/award/info/12".
  if (host.back() != '/') host += '/';
  // The id comes from the server; escaped, it can only ever be one path segment.
  return host + "share/award/info/" + foundation::percentEscape(faId);
}

void StoreDetailController::share() {
  if (!storeModel_) return;
  // The sheet is loaded at the first share and kept; if loading fails, the next tap tries again.
  if (!shareModalView_) shareModalView_ = ShareModalView::loadFromNib();
  if (!shareModalView_) return;
  const std::string url = shareUrl(storeModel_->fa_id.value_or(""));
  const std::string title = storeModel_->fa_title.value_or("");
  const std::string appName = ConfigService::sharedInstance().getAppDisplyName().value_or("");
  // Written anew at every tap before the sheet is shown, since the kept sheet still holds the
  // values of the last share. The address may be empty when no host is configured.
  shareModalView_->title = title;
  shareModalView_->content = "【" + appName + "】【" + title + "】" + url;
  shareModalView_->url = url;
  shareModalView_->show(false);
}

TVAPP_INTERFACE_REGISTRATIONS(StoreDetailController) {
  ui::Nib::registerBuilder(StoreDetailController::kInterfaceFile, buildStoreDetail);
  registerScreen<StoreDetailController>();
}
