/*
 * Runs a table of content items that is filled by one of two routes, picked by isGuess_. A channel
 * list asks for its banner first, when slideid_ is set, and then lets paged_ fetch the rows page
 * by page; a guess list sends one request and takes the answer as its whole content. Both routes
 * keep their rows in datas_ and, once a reply is accepted, come to reloadTable(), after which the
 * table callbacks read datas_ for the rows and slides_ for the banner header. viewDidLoad() has to
 * fill action_, keys_ and param_ before it calls loadData(), because the requests are built from
 * them. Taps on rows and slides meet in open().
 */
#include "view/news/NewsListController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ContentSlide.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/NewsContentListCell.h"
#include "view/common/NewsContentListImagesCell.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/SlideItem.h"
#include "view/common/SlideView.h"
#include "view/news/RssNoticeModalView.h"

#include "platform/device/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

#include <algorithm>

namespace {

// The interface file: the list filling the page and the guess list's button at its foot.
ui::Nib::Objects buildNewsListController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  const ui::Rect r = root->bounds();
  // Placed from the right and bottom edges: on a 375 wide root, x is 285 and 10 points stay free
  // at the right. The flexible left and top margins keep those distances when the root is resized.
  // It is added after the table, so it lies above it.
  auto button = std::make_shared<ui::Button>(ui::Rect(r.width() - 90, r.height() - 150, 80, 32));
  button->setTitle(std::string("换一批"), ui::ControlStateNormal);
  button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  button->setBackgroundColor(ui::Color::rgb255(234, 25, 22, 0.85));
  // Half of the height of 32, which makes the ends round.
  button->layer().cornerRadius = 16;
  button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin);
  root->addSubview(button);
  // The controller keeps both views by weak pointer, so they live on only because root already
  // holds them as subviews. An owner of another type gets the views without the wiring.
  if (auto* screen = dynamic_cast<NewsListController*>(owner)) {
    screen->setTableView(table);
    screen->setRefreshGuessBtn(button);
  }
  return {root};
}

double screenWidth() { return ui::Screen::mainBounds().width(); }

}  // namespace

NewsListController::NewsListController() : BaseViewController(kInterfaceFile) {}

// Both observers in viewDidLoad() were added with this as their token, so one call takes both
// away.
NewsListController::~NewsListController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

// A missing is_ad counts as no advert, and so does one whose number is 0.
bool NewsListController::isAdvert(const ContentModel& item) {
  return item.is_ad && foundation::integerValue(*item.is_ad) != 0;
}

// The advert test comes first, so an advert with contenttype 3 is still 115 high.
// tableViewCellForRowAtIndexPath() tests in the same order; a new kind of row has to be added in
// both places, or cells and heights no longer match.
double NewsListController::rowHeight(const ContentModel& item, double width) {
  if (isAdvert(item)) return kAdvertHeight;
  if (item.contenttype == 3) return NewsContentListImagesCell::rowHeight(width);
  return NewsContentListCell::kRowHeight;
}

void NewsListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The notification blocks hold the controller weakly, so a registration does not keep it alive.
  std::weak_ptr<NewsListController> weak = sharedAs<NewsListController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      notifications::kTouchNewsTitleNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->scrollToTop();
      },
      this);
  setTitle(catname_);
  rssNoticeModalView_ = ui::Nib::loadFirst<RssNoticeModalView>(RssNoticeModalView::kInterfaceFile);
  keys_ = kKeys;
  datas_.clear();
  slides_.clear();
  action_ = kListsAction;
  // The fixed part of every list request; pagingSetup() adds the page and renews catid at each
  // send. The guess list does not use it and passes its own parameters to requestGuess().
  param_ = {{"pagesize", kPageSize}, {"catid", catid_}, {"_lk", keys_}};
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerNib(NewsContentListImagesCell::kInterfaceFile, NewsContentListImagesCell::kReuseIdentifier);
    table->registerNib(NewsContentListCell::kInterfaceFile, NewsContentListCell::kReuseIdentifier);
    table->registerCellFactory(kAdvertIdentifier, [] {
      auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kAdvertIdentifier);
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      cell->setBackgroundColor(ui::Color::clear());
      auto image = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, screenWidth(), kAdvertHeight));
      image->setType(2);
      // The tag is how tableViewCellForRowAtIndexPath() finds this image view again in a reused
      // cell.
      image->setTag(kAdvertImageTag);
      cell->contentView().addSubview(image);
      return cell;
    });
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
  setupRefresh();
  loadData();
  center.addObserver(
      notifications::kShowRssMenuNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->loadRssUpdateTime();
      },
      this);
}

void NewsListController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (rssNoticeModalView_) rssNoticeModalView_->hide(false);
}

// A guess list gets the button and no refresh header or footer; a channel list gets header and
// footer, with the button hidden and disabled.
void NewsListController::setupRefresh() {
  if (auto* button = refreshGuessBtn()) {
    button->setHidden(!isGuess_);
    button->setEnabled(isGuess_);
    // Taken off before it is added again, so that a repeated call does not leave the action
    // registered twice.
    button->removeTarget(this, ui::ControlEventTouchUpInside);
    if (isGuess_) button->addTarget(this, &NewsListController::refreshGuessData, ui::ControlEventTouchUpInside);
  }
  if (isGuess_) {
    // The button floats over the list's foot: the list scrolls its last row up above it, so that no
    // row's text has to stay under it to be read.
    auto* table = tableView();
    auto* button = refreshGuessBtn();
    // The two frames are compared below, which has meaning only if both are in the same parent's
    // coordinates.
    if (table && button && button->superview() == table->superview()) {
      ui::EdgeInsets inset = table->contentInset();
      // With the frames of the interface file the table ends at H and the button starts at H −
      // 150, so the inset is 150 + 10 = 160, whatever H is. The max keeps a larger inset that is
      // already there, and a second call adds nothing.
      inset.bottom = std::max(inset.bottom, table->frame().maxY() - button->frame().y() + kGuessButtonGap);
      table->setContentInset(inset);
    }
    return;
  }
  if (auto* table = tableView()) {
    addHeaderWithTarget(*table, this, &NewsListController::loadData);
    addFooterWithTarget(*table, this, &NewsListController::loadMore);
  }
}

void NewsListController::loadData() {
  if (isGuess_) {
    requestGuess({{"uuid", device::Device::current().vendorIdentifier()}, {"_lk", keys_}});
    return;
  }
  // Shown here rather than by the paging: with a banner the HUD waits for the banner first.
  showHUD(std::string());
  if (slideid_.empty()) {
    paged_.refresh(true);
    return;
  }
  // Built apart from param_, so the banner's catid and page size do not leak into the list
  // requests.
  Json banner = {{"catid", slideid_}, {"_lk", keys_}, {"pagesize", kBannerSize}};
  std::weak_ptr<NewsListController> weak = sharedAs<NewsListController>();
  MobService::sharedInstance().requestWithInfo(
      banner, action_, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        // The banner's code is not looked at: a failing banner keeps the old slides.
        if (auto slides = pageReplyRows<ContentModel>(reply)) self->slides_ = std::move(*slides);
        self->paged_.refresh(true);
      },
      [weak](const std::string&) {
        // A banner that could not be had keeps the old slides; the list is asked for all the same.
        if (auto self = weak.lock()) self->paged_.refresh(true);
      });
}

void NewsListController::loadMore() { paged_.more(); }

// Runs while the members are being initialised, before viewDidLoad() has filled param_ and
// action_, and before tableView_, declared after paged_, exists. The members may therefore be read
// only inside the lambdas, when they are called, and not copied here.
NewsListController::Paged::Setup NewsListController::pagingSetup() {
  Paged::Setup setup;
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    param_["page"] = pull.request.page;
    param_["catid"] = catid_;
    auto& mob = MobService::sharedInstance();
    // The first page that follows a banner is read without the model mapping, as the banner is.
    if (pull.more || slideid_.empty())
      mob.modelArrayRequestWithInfo(param_, action_, "POST", modelClass<ContentModel>(), std::move(done),
                                    std::move(failed));
    else
      mob.requestWithInfo(param_, action_, "POST", std::move(done), std::move(failed));
  };
  // A reply without a list leaves the rows as they were; lists have no end, so an empty page
  // still moves the counter on.
  setup.rows = &Paged::listOnly<ContentModel>;
  setup.emptyPageCounts = true;
  setup.list = [this] { return tableView(); };
  setup.dismissHud = [this] { dismissHUD(); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { AlertTool::showMessage(reply.refusalText()); };
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool listed) {
    // Marks the leading rows of a headlines list: of 15 rows those at 0 to 4, of 3 rows all three.
    // Later pages leave the marks alone. The table is reloaded in either case.
    if (!pull.more && listed && isHeadlines_)
      for (size_t i = 0; i < datas_.size() && i < static_cast<size_t>(kTopCount); ++i) datas_[i]->isTop = true;
    reloadTable();
  };
  return setup;
}

void NewsListController::refreshGuessData(ui::Control*) { loadRefreshGuessData(); }

// Same request as the first load, plus reget, which is sent only when another selection is asked
// for.
void NewsListController::loadRefreshGuessData() {
  requestGuess({{"uuid", device::Device::current().vendorIdentifier()}, {"_lk", keys_}, {"reget", 1}});
}

// Bypasses paged_: the rows are replaced as a whole and no page is counted. A refused reply
// returns before datas_ is touched, and one without rows leaves the old ones in place.
void NewsListController::requestGuess(Json params) {
  showHUD(std::string());
  std::weak_ptr<NewsListController> weak = sharedAs<NewsListController>();
  MobService::sharedInstance().requestWithInfo(
      params, kInterestAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self || sayRefusal(reply)) return;
        if (auto rows = pageReplyRows<ContentModel>(reply)) self->datas_ = std::move(*rows);
        self->reloadTable();
      },
      [weak](const std::string&) {
        if (auto self = weak.lock()) self->dismissHUD();
      });
}

void NewsListController::reloadTable() {
  if (auto* table = tableView()) table->reloadData();
}

void NewsListController::scrollToTop() {
  if (auto* table = tableView()) table->scrollRectToVisible(ui::Rect(0, 0, screenWidth(), 1), true);
}

// Shows the notice once for each newer server time. With local 100 and server 200 it is shown and
// 200 is stored; the next call finds 200 >= 200 and returns. The stored times are shared by all
// lists, so after one list has handled the notification the others stay quiet.
void NewsListController::loadRssUpdateTime() {
  auto& defaults = foundation::UserDefaults::standard();
  const int64_t server = defaults.integerForKey(kRssServerLastUpdateKey);
  const int64_t local = defaults.integerForKey(kRssLocalLastUpdateKey);
  if (local >= server) return;
  if (rssNoticeModalView_) rssNoticeModalView_->show(false);
  // Stored even if there was no notice view to show.
  defaults.setInteger(kRssLocalLastUpdateKey, server);
  defaults.synchronize();
}

// With slides, section 0 carries just the banner as its header and section 1 the rows; without
// them, section 0 holds the rows. Since one section alone has rows, the callbacks below can index
// datas_ by path.row and ignore the section.
int64_t NewsListController::numberOfSectionsInTableView(ui::TableView&) { return slides_.empty() ? 1 : 2; }

int64_t NewsListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) {
  if (!slides_.empty() && section == 0) return 0;
  return static_cast<int64_t>(datas_.size());
}

ui::TableViewCellRef NewsListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                        const ui::IndexPath& path) {
  // A row outside datas_ gets a blank cell, and tableViewHeightForRowAtIndexPath() gives it the
  // standard height.
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return std::make_shared<ui::TableViewCell>();
  const auto& item = datas_[static_cast<size_t>(path.row)];
  ui::TableViewCellRef cell;
  if (isAdvert(*item)) {
    cell = table.dequeueReusableCellWithIdentifier(kAdvertIdentifier);
    if (cell)
      if (auto* image = dynamic_cast<AutoZoomImageView*>(cell->viewWithTag(kAdvertImageTag)))
        image->setImageUrl(item->thumb.value_or(""), nullptr);
  } else if (item->contenttype == 3) {
    cell = table.dequeueReusableCellWithIdentifier(NewsContentListImagesCell::kReuseIdentifier);
    if (auto* images = dynamic_cast<NewsContentListImagesCell*>(cell.get())) images->updateCell(item);
  } else {
    cell = table.dequeueReusableCellWithIdentifier(NewsContentListCell::kReuseIdentifier);
    if (auto* standard = dynamic_cast<NewsContentListCell*>(cell.get())) standard->updateCell(item);
  }
  // The lines below use the cell's frame, so a failed dequeue is replaced by a blank cell.
  if (!cell) cell = std::make_shared<ui::TableViewCell>();
  auto selected = std::make_shared<ui::View>(cell->frame());
  selected->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  cell->setSelectedBackgroundView(selected);
  return cell;
}

double NewsListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return NewsContentListCell::kRowHeight;
  return rowHeight(*datas_[static_cast<size_t>(path.row)], screenWidth());
}

// Has to agree with the view built in tableViewViewForHeaderInSection(): on a 412 wide screen the
// banner is 412 ÷ 2.06 = 200 high, and the line above the rows 0.5.
double NewsListController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) {
  if (slides_.empty()) return 0.1;
  return section == 0 ? screenWidth() / kBannerRatio : 0.5;
}

double NewsListController::tableViewHeightForFooterInSection(ui::TableView&, int64_t) { return 0.1; }

std::shared_ptr<ui::View> NewsListController::tableViewViewForHeaderInSection(ui::TableView&, int64_t section) {
  const double w = screenWidth();
  if (slides_.empty()) return std::make_shared<ui::View>();
  if (section == 0) {
    auto banner = SlideView::initWithFrame(ui::Rect(0, 0, w, w / kBannerRatio), false, true, true);
    banner->setDelegate(this);
    banner->setBackgroundColor(ui::Color::white());
    std::vector<std::shared_ptr<SlideItem>> items;
    // Kept in the order of slides_, because slideViewTapSelectIndex() uses the tapped index
    // directly on that vector.
    for (const auto& slide : slides_) items.push_back(std::make_shared<ContentSlide>(slide));
    banner->setItems(items);
    return banner;
  }
  auto line = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
  return line;
}

void NewsListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return;
  // A copy of the shared pointer, so the item stays alive even if datas_ is replaced while it is
  // being opened.
  auto item = datas_[static_cast<size_t>(path.row)];
  // Set before open(), so that whoever receives the item can tell it came from the guess list.
  item->isGuess = isGuess_;
  open(item);
}

void NewsListController::slideViewTapSelectIndex(SlideView&, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(slides_.size())) return;
  auto item = slides_[static_cast<size_t>(index)];
  open(item);
  const std::string path = item->full_path.value_or("");
  StatisticsService::sharedInstance().actionSlideClick("NewsListController", path, intoTime(), path,
                                                       std::to_string(index), "");
}

// The delegate, if it still exists, takes the tap alone; the dispatcher is used only when none was
// set or it is gone.
void NewsListController::open(const std::shared_ptr<ContentModel>& item) {
  if (auto listener = delegate()) {
    listener->onDidTouchContent(item);
    return;
  }
  JumpDispatcher::shared().direct(item, navigationController());
}

// Ties the builder to the same name that the constructor passes to BaseViewController.
TVAPP_INTERFACE_REGISTRATIONS(NewsListController) {
  ui::Nib::registerBuilder(NewsListController::kInterfaceFile, buildNewsListController);
}
