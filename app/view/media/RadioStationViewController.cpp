/*
 * Shows the radio stations as a table with a banner as its section header. Two independent
 * requests feed it: loadSlides fills slides_ and loadLists fills lists_, and each reloads the
 * table on success, in whichever order they arrive. The table callbacks read these two vectors,
 * and the banner built from slides_ is cached in header_ until new slides come. Taps look up the
 * model by index and open the next page on nav_, so setNav and setDictInfo belong before the page
 * is used.
 */
#include "view/media/RadioStationViewController.h"

#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "service/StatisticsService.h"
#include "view/common/ContentSlide.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/SlideItem.h"
#include "view/common/SlideView.h"
#include "view/media/AudieoPlayBillViewController.h"
#include "view/media/MediaFMLiveController.h"
#include "view/media/RadioStationTableViewCell.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

// The interface file: the list filling the page.
ui::Nib::Objects buildRadioStationViewController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  // The screen keeps only a weak pointer to the table; the root view owns it.
  if (auto* screen = dynamic_cast<RadioStationViewController*>(owner)) screen->setTableVIew(table);
  return {root};
}

// Returns a pointer into the response, valid only while that response lives. An empty array is
// still a list; null means that the data is no object or has no array under "lists".
const Json* radioReplyList(const ResponseModel& response) {
  const Json& data = response.data();
  if (!data.is_object()) return nullptr;
  auto it = data.find("lists");
  return it != data.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

RadioStationViewController::RadioStationViewController() : BaseViewController(kInterfaceFile) {}

RadioStationViewController::~RadioStationViewController() = default;

// Any value that is not an object becomes an empty one, so dictInfo_ is an object at all times.
void RadioStationViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
}

// Null clears the reference. A controller not owned by a shared pointer leaves it empty too, and
// taps then push nothing.
void RadioStationViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
}

void RadioStationViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  lists_.clear();
  slides_.clear();
  if (auto* table = tableVIew()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->registerNib(RadioStationTableViewCell::kInterfaceFile, RadioStationTableViewCell::kReuseIdentifier);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
  // The banner's category and the title are both read from dictInfo_ here, so it must be set
  // before the view loads.
  loadSlides();
  loadLists();
  setTitle(foundation::jsonString(dictInfo_, "name"));
  if (auto* table = tableVIew()) addHeaderWithTarget(*table, this, &RadioStationViewController::refresh);
}

void RadioStationViewController::refresh() {
  // Pulling the list asks for the stations again but not for the banner.
  loadLists();
  // The indicator does not wait for the reply.
  if (auto* table = tableVIew()) headerEndRefreshing(*table);
}

void RadioStationViewController::loadSlides() {
  // shared_from_this needs the page to be owned by a shared pointer already. The reply holds it
  // weakly, so a page closed meanwhile is neither kept alive nor touched.
  std::weak_ptr<RadioStationViewController> weak =
      std::static_pointer_cast<RadioStationViewController>(shared_from_this());
  MobService::sharedInstance().requestWithInfo(
      {{"catid", foundation::jsonString(dictInfo_, "type_value")},
       {"_lk", kSlidesFields},
       {"pagesize", kSlidesPageSize}},
      kSlidesAction, "POST",
      [weak](const ResponseModel& response) {
        auto page = weak.lock();
        // A refused reply keeps the banner as it was; an accepted one without a readable list
        // empties it.
        if (!page || response.code() != 0) return;
        page->slides_.clear();
        if (const Json* list = radioReplyList(response)) page->slides_ = modelsFromArray<ContentModel>(*list);
        // The cached header must go before the reload, or the table would be given the old banner
        // again.
        page->header_.reset();
        if (auto* table = page->tableVIew()) table->reloadData();
      },
      [](const std::string&) {});
}

void RadioStationViewController::loadLists() {
  std::weak_ptr<RadioStationViewController> weak =
      std::static_pointer_cast<RadioStationViewController>(shared_from_this());
  FunService::sharedInstance().requestWithInfo(
      Json(), kRadioAction, "POST",
      [weak](const ResponseModel& response) {
        auto page = weak.lock();
        if (!page) return;
        // Here lists_ is left alone, so showListFailure finds the stations of an earlier load and
        // shows just the HUD.
        if (response.code() != 0) return page->showListFailure(response.refusalText());
        const Json* list = radioReplyList(response);
        // Clearing comes before the check, so an unreadable list leads showListFailure to the full
        // failure state, as no stations are left.
        page->lists_.clear();
        if (!list) {
          // A list that cannot be read is no list: none is shown, and the failure says so.
          if (auto* table = page->tableVIew()) table->reloadData();
          return page->showListFailure(response.failureText());
        }
        page->lists_ = modelsFromArray<LiveModel>(*list);
        page->dismissLoadingView();
        if (auto* table = page->tableVIew()) table->reloadData();
      },
      [weak](const std::string& error) {
        if (auto page = weak.lock()) page->showListFailure(error);
      });
}

void RadioStationViewController::showListFailure(const std::string& sentence) {
  // Stations already listed stay; the HUD says why the refresh brought none.
  if (!lists_.empty()) return showErrorHUD(sentence);
  showLoadFailure(sentence, view()->bounds());
}

bool RadioStationViewController::getXiaShiWith(const LiveModel& station) { return station.hasReplayableSchedule(); }

int64_t RadioStationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

double RadioStationViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) {
  // Without slides the height is tiny but not zero. With them, a screen 412 points wide gives a
  // banner 200 high.
  if (slides_.empty()) return 1e-9;
  return ui::Screen::mainBounds().width() / kBannerAspect;
}

std::shared_ptr<ui::View> RadioStationViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                      int64_t section) {
  // Station reloads return the same banner object; only a new slides reply makes another.
  if (header_) return header_;
  const double width = ui::Screen::mainBounds().width();
  const double height = slides_.empty() ? 0 : tableViewHeightForHeaderInSection(table, section);
  auto banner = SlideView::initWithFrame(ui::Rect(0, 0, width, height), false, true, true);
  banner->setDelegate(this);
  banner->setBackgroundColor(ui::Color::white());
  std::vector<std::shared_ptr<SlideItem>> items;
  for (const auto& slide : slides_)
    if (slide) items.push_back(std::make_shared<ContentSlide>(slide));
  banner->setItems(items);
  header_ = banner;
  return header_;
}

ui::TableViewCellRef RadioStationViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(RadioStationTableViewCell::kReuseIdentifier, path);
  // Three sources in turn: a reused row, a new one from the interface file, then a plain cell, so
  // that the table gets a cell in any case.
  if (!cell) cell = ui::Nib::loadFirst<RadioStationTableViewCell>(RadioStationTableViewCell::kInterfaceFile);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
  auto* row = dynamic_cast<RadioStationTableViewCell*>(cell.get());
  // The plain cell and a row outside the list are returned unfilled.
  if (!row || path.row < 0 || path.row >= static_cast<int64_t>(lists_.size())) return cell;
  const auto& station = lists_[static_cast<size_t>(path.row)];
  if (auto* title = row->titleLabel()) title->setText(station ? station->fc_name.value_or("") : "");
  if (auto* now = row->programnowLabel()) now->setText(station ? station->programnow.value_or("") : "");
  if (auto* button = row->button()) {
    // The null test stands first because the other two conditions dereference the station. A
    // missing station, no programme days or no replayable schedule each hide the button.
    button->setHidden(!station || station->programeDayCount() == 0 || !getXiaShiWith(*station));
    // replay has only the button to go by, so the tag must be renewed each time the row is filled.
    button->setTag(path.row);
    // A reused row keeps one action, whichever station it shows now.
    button->removeTarget(this);
    button->addTarget(this, &RadioStationViewController::replay, ui::ControlEventTouchUpInside);
  }
  return cell;
}

void RadioStationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(lists_.size())) return;
  auto* navigation = nav();
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  // Both are checked before anything is pushed; nav() is null once the pager's navigation
  // controller is gone.
  if (!navigation || !page) return;
  page->setLiveModel(lists_[static_cast<size_t>(path.row)]);
  navigation->pushViewController(page, true);
}

void RadioStationViewController::replay(ui::Button* sender) {
  if (!sender) return;
  const int64_t index = sender->tag();
  // The tag is an index from the time the row was filled, so it is checked against the present
  // list: tag 9 with 6 stations does nothing.
  if (index < 0 || index >= static_cast<int64_t>(lists_.size())) return;
  auto* navigation = nav();
  if (!navigation) return;
  auto schedule = std::make_shared<AudieoPlayBillViewController>();
  schedule->setLiveModel(lists_[static_cast<size_t>(index)]);
  navigation->pushViewController(schedule, true);
}

void RadioStationViewController::slideViewTapSelectIndex(SlideView&, int64_t index) {
  // The order matters: the range is tested before the entry is read, and an empty entry is
  // ignored.
  if (index < 0 || static_cast<size_t>(index) >= slides_.size() || !slides_[static_cast<size_t>(index)]) return;
  const auto& item = slides_[static_cast<size_t>(index)];
  JumpDispatcher::shared().direct(item, nav());
  // The click is reported after the jump, with the path in two of the arguments, an empty text if
  // the item has none, and the time cut to whole seconds.
  const std::string path = item->full_path.value_or("");
  StatisticsService::sharedInstance().actionSlideClick("RadioStationViewController", path,
                                                       static_cast<int64_t>(std::floor(foundation::now())), path,
                                                       std::to_string(index), "");
}

// The constructor passes the same constant to the base class, which is how the page and this
// builder find each other.
TVAPP_INTERFACE_REGISTRATIONS(RadioStationViewController) {
  ui::Nib::registerBuilder(RadioStationViewController::kInterfaceFile, buildRadioStationViewController);
}
