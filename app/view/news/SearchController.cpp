/*
 * Runs keyword searches and ties together three parts: the field in the navigation bar, the
 * overlay of suggested keywords and the result list. Typed text and a keyword chosen in the
 * overlay both pass through searchKey, which hands the keyword to the list, reports it, reloads
 * and stores it in the history. The list is made in viewDidLoad and lives as long as the page,
 * while the search bar is built at each appearance and removed at each disappearance. Before the
 * list exists, the state getters answer with empty values and page 1.
 */
#include "view/news/SearchController.h"

#include "lib/DataCenter/ContentModel.h"
#include "service/StatisticsService.h"
#include "view/common/JumpDispatcher.h"
#include "view/news/SearchHistoryView.h"
#include "view/news/SearchResultList.h"

#include "platform/ui/BarItems.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// The interface file: the result list filling the page.
ui::Nib::Objects buildSearchController(ui::Responder* owner) {
  // The cast gives null when the owner is another kind of object; the table is then built but
  // handed to nobody.
  auto* page = dynamic_cast<SearchController*>(owner);
  return SearchResultList::buildListPage([page](const std::shared_ptr<ui::TableView>& table) {
    if (page) page->setTableView(table);
  });
}

// datas() returns a reference, so its empty answer must be an object that outlives the call.
const std::vector<std::shared_ptr<ContentModel>> kNoSearchRows;
// Made the first time it is asked for, not at every start of the program.
const Json& noSearchParams() {
  static const Json empty = Json::object();
  return empty;
}

}  // namespace

SearchController::SearchController() : BaseViewController(kInterfaceFile) {}

// The search box is a child of the navigation bar, not of the page's view, so it wouldn't go with
// the page by itself.
SearchController::~SearchController() { dropSearchBar(); }

void SearchController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Taken once at load; each search from this page reports the same value.
  loadTime_ = intoTime();
  if (!isFromCounty()) {
    addBackAndPanGenstureToTurnOnLeftView();
    // The menu button clears the field before the menu moves.
    const auto& items = navigationItem().leftBarButtonItems();
    // back() on an empty vector is undefined, hence the check. The last left item is taken as the
    // menu button, and one whose custom view is no button is left alone.
    if (!items.empty())
      if (auto* button = dynamic_cast<ui::Button*>(items.back()->customView().get())) {
        // The base class's touch action comes off first, so that one touch doesn't run two
        // actions. searchMenuBtnClick calls backBtnClick itself once the field is clear.
        button->removeTarget(static_cast<BaseViewController*>(this), ui::ControlEventTouchUpInside);
        button->addTarget(this, &SearchController::searchMenuBtnClick, ui::ControlEventTouchUpInside);
      }
  }
  // The page owns the list and the list owns this callback; a strong pointer here would close a
  // ring and keep both alive.
  std::weak_ptr<SearchController> weak = weakAs<SearchController>();
  results_ = std::make_shared<SearchResultList>(
      *this, Json{{"pagesize", SearchResultList::kPageSize}, {"_sk", "*"}, {"s_order", "id"}},
      [weak](const std::shared_ptr<ContentModel>& item) {
        if (auto self = weak.lock()) JumpDispatcher::shared().direct(item, self->navigationController());
      });
  // The table came through setTableView when the interface was built. The page holds it weakly, so
  // it is locked for the hand-over.
  results_->attach(tableView_.lock());
}

void SearchController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // An overlay the page still holds is not replaced, even if it has closed itself after a choice.
  // Only a search from the return key clears the pointer.
  if (!searchHistoryView_) showOverlay();
  buildSearchBar();
}

void SearchController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  dropSearchBar();
}

void SearchController::showOverlay() {
  searchHistoryView_ = ui::Nib::loadFirst<SearchHistoryView>(SearchHistoryView::kInterfaceFile);
  if (!searchHistoryView_) return;
  const ui::Rect screen = ui::Screen::mainBounds();
  searchHistoryView_->setDelegate(this);
  searchHistoryView_->setFrame(ui::Rect(0, 10, screen.width(), screen.height()));
  view()->addSubview(searchHistoryView_);
  // Comes last, because it starts the request for the hot keywords; by then the overlay has its
  // delegate, frame and parent.
  searchHistoryView_->showWith(type_);
}

void SearchController::buildSearchBar() {
  const double w = ui::Screen::mainBounds().width();
  auto cancel = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  cancel->setTitle(std::string(kCancelTitle), ui::ControlStateNormal);
  cancel->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  cancel->addTarget(this, &SearchController::cancelBtnClick, ui::ControlEventTouchUpInside);
  // The negative space moves the button 10 points towards the screen edge.
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(cancel)});

  // Takes down a box left from an earlier appearance, so that two never stand in the bar together.
  dropSearchBar();
  // On a screen 375 wide the box is 245 wide. The field runs from 30, right of the icon, to 240.
  searchBorderView_ = std::make_shared<ui::View>(ui::Rect(0, 5, w - 130, 34));
  searchBorderView_->setBackgroundColor(ui::Color::white());
  searchBorderView_->layer().cornerRadius = 10;
  searchBorderView_->setClipsToBounds(true);
  // The field ends at the box's right edge, a few points in: the box clips, and a field reaching
  // past it would scroll its caret and last characters out of sight.
  searchField_ = std::make_shared<ui::TextField>(ui::Rect(30, 0, w - 130 - 30 - 5, 34));
  searchField_->setBorderStyle(0);
  searchField_->setPlaceholder(kPlaceholder);
  searchField_->setDelegate(sharedAs<ui::TextFieldDelegate>());
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(5, 7, 20, 20));
  icon->setImage(ui::Image::named("search_search"));
  searchBorderView_->addSubview(searchField_);
  searchBorderView_->addSubview(icon);
  if (auto* nav = navigationController()) {
    ui::NavigationBar& bar = nav->navigationBar();
    // The centre replaces the origin given at creation: a box 34 high centred at 23 spans 6 to 40.
    // Without a navigation controller the box is made but stays unattached.
    searchBorderView_->setCenter(ui::Point{bar.center().x + 5, 23});
    bar.addSubview(searchBorderView_);
  }
  // Asked only after the box is in the bar. The keyboard therefore opens at every appearance, not
  // just the first.
  searchField_->becomeFirstResponder();
}

void SearchController::dropSearchBar() {
  // The field gives up the keyboard while it is still in the view tree; after that the box and
  // both pointers go. Each step checks for null, so repeated calls do no harm.
  if (searchField_) searchField_->resignFirstResponder();
  if (searchBorderView_) searchBorderView_->removeFromSuperview();
  searchBorderView_.reset();
  searchField_.reset();
}

void SearchController::clearField() {
  if (!searchField_) return;
  searchField_->resignFirstResponder();
  searchField_->setText(std::string());
}

// The keyboard closes even for an empty keyword, which then stops here, as does a call before
// viewDidLoad. The keyword must reach the list before reload, which starts the request. Writing it
// into the field matters for the overlay's choices, which were never typed.
void SearchController::searchKey(const std::string& keyword) {
  if (searchField_) searchField_->resignFirstResponder();
  if (keyword.empty() || !results_) return;
  if (searchField_) searchField_->setText(keyword);
  results_->setKeyword(keyword);
  StatisticsService::sharedInstance().actionSearch(className(), kPageName, loadTime_, keyword);
  results_->reload();
  rememberKeyword(keyword);
}

void SearchController::rememberKeyword(const std::string& keyword) {
  std::vector<std::string> keys = SearchHistoryView::storedHistory();
  // A repeated keyword keeps its old place: with a, b stored, searching a again leaves a, b. The
  // comparison is exact, so case and spaces count.
  if (std::find(keys.begin(), keys.end(), keyword) != keys.end()) return;
  keys.push_back(keyword);
  SearchHistoryView::storeHistory(keys);
}

bool SearchController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  // A copy, so it stays valid while searchKey writes to the same field. Only a wholly empty text
  // is turned away; spaces alone are searched.
  const std::string text = field.text();
  if (text.empty()) return true;
  // The page forgets the overlay, so the next appearance shows a new one.
  if (searchHistoryView_) searchHistoryView_->close();
  searchHistoryView_.reset();
  searchKey(text);
  return true;
}

void SearchController::cancelBtnClick() {
  clearField();
  backBtnPre(nullptr);
}

void SearchController::searchMenuBtnClick() {
  clearField();
  backBtnClick();
}

void SearchController::reloadResults() {
  if (results_) results_->reload();
}

void SearchController::loadMoreResults() {
  if (results_) results_->loadMore();
}

const std::vector<std::shared_ptr<ContentModel>>& SearchController::datas() const {
  return results_ ? results_->datas() : kNoSearchRows;
}

int64_t SearchController::currentPage() const { return results_ ? results_->currentPage() : 1; }

const Json& SearchController::param() const { return results_ ? results_->param() : noSearchParams(); }

TVAPP_INTERFACE_REGISTRATIONS(SearchController) {
  ui::Nib::registerBuilder(SearchController::kInterfaceFile, buildSearchController);
}
