/*
 * Lists one category's content as picture rows and opens a tapped row through the jump dispatcher.
 * The category comes from the "type_value" entry of dictInfo_ and is looked up anew for each
 * request. refresh and loadMore hand over to paged_, which sends through the lambda of pagingSetup
 * and reloads the table from lists_. viewDidLoad puts the fixed request fields into pamer_ before
 * the first refresh; each request then adds only its category and page.
 */
#include "view/services/ScreenFunnyViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "service/StatisticsService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/services/ScreenFunnyTableViewCell.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

#include <ctime>

namespace screen_funny {

// Practically no section header.
constexpr double kNoHeaderHeight = 1e-11;

// An instant as the console writes it: UTC with its offset.
std::string consoleInstant(int64_t seconds) {
  // 86400 gives "1970-01-02 00:00:00 +0000". The offset can be fixed text because gmtime_r breaks
  // the time down in UTC.
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // gmtime_r fails when the year does not fit its field; the bare number is then returned.
  if (!gmtime_r(&t, &tm)) return std::to_string(seconds);
  // A date with a four-digit year takes 25 characters and the terminator, well within 40.
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
  return text;
}

}  // namespace screen_funny

ScreenFunnyViewController::ScreenFunnyViewController() = default;

ScreenFunnyViewController::~ScreenFunnyViewController() = default;

// Anything but an object is replaced by an empty one, so catid() has an object to look into.
void ScreenFunnyViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
}

// The pointer is only good while someone else owns the controller; it is null once that one is
// gone, so callers need a fallback.
ui::NavigationController* ScreenFunnyViewController::nav() const { return nav_.lock().get(); }

// Held weakly, so this page does not keep the navigation controller alive. Null clears it, and a
// controller not owned by a shared_ptr also ends up as null.
void ScreenFunnyViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
}

std::string ScreenFunnyViewController::catid() const { return foundation::jsonString(dictInfo_, "type_value"); }

// Besides formatting, each call writes a log line, so every filled cell logs once.
std::string ScreenFunnyViewController::changeTimerWith(int64_t seconds) {
  foundation::log::console("date:" + screen_funny::consoleInstant(seconds));
  return foundation::formatDate(static_cast<double>(seconds), "yyyy-MM-dd HH:mm");
}

void ScreenFunnyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  tableView_ = std::make_shared<ui::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setDataSource(this);
  tableView_->setTableDelegate(this);
  view()->addSubview(tableView_);
  // Must come before refresh(): the send lambda sets only the category and page and relies on
  // these two fields being there.
  pamer_ = {{"_lk", kListFields}, {"pagesize", std::to_string(kPageSize)}};
  lists_.clear();
  refresh();
  tableView_->registerNib(ScreenFunnyTableViewCell::kInterfaceFile, kCellIdentifier);
  // The table keeps these callbacks and the controller owns the table, so a strong capture would
  // make a cycle that frees neither.
  std::weak_ptr<ScreenFunnyViewController> weak = sharedAs<ScreenFunnyViewController>();
  // Neither end waits for its reply.
  addHeaderWithCallback(*tableView_, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->refresh();
    headerEndRefreshing(*self->tableView_);
  });
  addFooterWithCallback(*tableView_, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->loadMore();
    footerEndRefreshing(*self->tableView_);
  });
}

void ScreenFunnyViewController::refresh() { paged_.refresh(); }

void ScreenFunnyViewController::loadMore() { paged_.more(); }

ScreenFunnyViewController::Paged::Setup ScreenFunnyViewController::pagingSetup() {
  // Refusals, replies without a list and transport failures show nothing; the page they asked for
  // is asked again next time.
  Paged::Setup setup;
  // One object serves all requests: category and page are overwritten each time, so page 3 simply
  // replaces "2" with "3".
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    pamer_["catid"] = catid();
    pamer_["page"] = std::to_string(pull.request.page);
    MobService::sharedInstance().requestWithInfo(pamer_, kListsAction, "POST", std::move(done), std::move(failed));
  };
  setup.rows = &Paged::listOnly<ContentModel>;
  // Captures this and looks at tableView_ only when it runs, so the setup can be made before the
  // table exists.
  auto reload = [this] {
    if (tableView_) tableView_->reloadData();
  };
  setup.refused = [reload](const ResponseModel&, const Paged::Pull&) { reload(); };
  setup.shown = [reload](const ResponseModel&, const Paged::Pull&, bool) { reload(); };
  return setup;
}

int64_t ScreenFunnyViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

ui::TableViewCellRef ScreenFunnyViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& path) {
  // Falls back in steps: a registered cell, then one loaded from the interface file, then a plain
  // empty cell, so the table never gets null.
  auto cell = std::dynamic_pointer_cast<ScreenFunnyTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
  if (!cell) cell = ui::Nib::loadFirst<ScreenFunnyTableViewCell>(ScreenFunnyTableViewCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const size_t row = static_cast<size_t>(path.row);
  // The sign is tested on path.row itself, since the cast turns -1 into a huge number. A row
  // without an item gets the cell without new content.
  if (path.row < 0 || row >= lists_.size() || !lists_[row]) return cell;
  const ContentModel& item = *lists_[row];
  if (cell->nameLabel) cell->nameLabel->setText(item.title.value_or(""));
  if (cell->timeLabel) cell->timeLabel->setText(changeTimerWith(item.inputtime));
  if (cell->headerImgView) {
    cell->headerImgView->setType(2);
    cell->headerImgView->setImageUrl(item.thumb.value_or(""), nullptr);
  }
  return cell;
}

double ScreenFunnyViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return ScreenFunnyTableViewCell::kRowHeight;
}

double ScreenFunnyViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) {
  return screen_funny::kNoHeaderHeight;
}

// A tap on a valid row does two things in order: it opens the item and then records the click.
void ScreenFunnyViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  const size_t row = static_cast<size_t>(path.row);
  if (path.row < 0 || row >= lists_.size() || !lists_[row]) return;
  // Copies the shared pointer, so the item stays alive for the click record even if the jump leads
  // to lists_ being refilled.
  const auto item = lists_[row];
  // The controller given through setNav comes first; without it, or once it is gone, the page
  // itself hosts the jump.
  ui::ViewController* host = nav();
  JumpDispatcher::shared().direct(item, host ? host : this);
  const std::string title = item->title.value_or("");
  // The title fills two arguments of the record, and the cast drops the fraction of the current
  // second.
  StatisticsService::sharedInstance().actionBtnClick("ScreenFunnyViewController", title,
                                                     static_cast<int64_t>(foundation::now()), title);
}
