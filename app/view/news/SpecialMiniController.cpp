/*
 * Shows a topic's items as a paged list inside the scrolling page that the base class builds.
 * Reload and pull-up both go through paged_, and the callbacks made in pagingSetup() decide what
 * follows a reply. In plain-list mode the reloaded items are drawn at once; otherwise the category
 * is fetched first, and its reply handler in the base class calls refreshView(). Row counts,
 * heights and cells are all worked out from datas_ together with isVideoStyle(), so a change to
 * either needs a new table height and a reload.
 */
#include "view/news/SpecialMiniController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "view/common/AlertTool.h"
#include "view/common/PubServiceListLayout.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

double miniScreenWidth() { return ui::Screen::mainBounds().width(); }

// Gives null for an index outside the list, which the last video row needs when the count is odd:
// with 5 items, row 2 asks for items 4 and 5, and 5 is past the end.
std::shared_ptr<ContentModel> miniItemAt(const std::vector<std::shared_ptr<ContentModel>>& items, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return nullptr;
  return items[static_cast<size_t>(index)];
}

}  // namespace

SpecialMiniController::SpecialMiniController() : SpecialTopicController(kInterfaceFile) {}

SpecialMiniController::~SpecialMiniController() = default;

ui::Nib::Objects SpecialMiniController::buildPage(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  if (auto* page = dynamic_cast<SpecialMiniController*>(owner)) page->buildTopicViews(*root);
  return {root};
}

// False until a category has loaded, because the base check returns false for null.
bool SpecialMiniController::isVideoStyle() const {
  return !isOriginal_ && SpecialTopicController::isVideoStyle(currentCategory_.get());
}

void SpecialMiniController::viewDidLoad() {
  SpecialTopicController::viewDidLoad();
  datas_.clear();
  setupTopicPage();
  // The request's action and parameters must be in place before loadData() below sends the first
  // page.
  action_ = kListsAction;
  param_ = {{"pagesize", kPageSize}, {"catid", catId()}, {"_nk", kCategoryKeys}, {"_lk", kItemKeys}};
  // In plain-list mode the opener's title is the only one the page will get: shown at once rather
  // than only after the first page arrives, so a slow or failed list leaves no untitled page.
  if (isOriginal_) setTitle(titles_);
  if (auto* scroll = scrollView()) {
    addHeaderWithTarget(*scroll, this, &SpecialMiniController::loadData);
    addFooterWithTarget(*scroll, this, &SpecialMiniController::loadMore);
  }
  loadData();
}

void SpecialMiniController::loadData() { paged_.refresh(true); }

void SpecialMiniController::loadMore() { paged_.more(true); }

// Runs from the initializer of paged_, while the page is still being constructed, so the members
// used here must be declared before paged_. The title, mode and scroll view have no final values
// yet; the lambdas read them when they are called.
SpecialMiniController::Paged::Setup SpecialMiniController::pagingSetup() {
  Paged::Setup setup;
  setup.send = Paged::modelListRequest<ContentModel>(param_, action_);
  // A reply without a list leaves the items as they were; the list has no end, so an empty page
  // still moves the counter on.
  setup.rows = &Paged::listOnly<ContentModel>;
  setup.emptyPageCounts = true;
  setup.list = [this] { return scrollView(); };
  setup.showHud = [this] { showHUD(std::string()); };
  setup.dismissHud = [this] { dismissHUD(); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { AlertTool::showMessage(reply.refusalText()); };
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool listed) {
    // A further page leaves the header as it is, so it needs no category request, and without a
    // list there is nothing new to draw.
    if (pull.more) {
      if (listed) refreshView();
      return;
    }
    if (!listed) foundation::log::error("topic " + catId() + ": the list reply holds no item list; the items stay");
    if (isOriginal_) {
      setTitle(titles_);
      refreshView();
    } else {
      // The redraw comes later, from onCategory(), since the row style and header depend on the
      // category.
      loadTopImgeData();
    }
  };
  return setup;
}

void SpecialMiniController::refreshView() {
  const double w = miniScreenWidth();
  makeTopImageView();
  layoutDescription();
  if (const auto* category = currentCategory_.get()) {
    // The det_img option comes first; the category's own image is used when that option is absent
    // or has an empty icon.
    if (auto icon = SpecialTopicController::detImgUrl(category)) setTopImageUrl(*icon);
    if (topImageView_->url().empty()) setTopImageUrl(category->image.value_or(""));
  }
  // Reads the picture's address, so it follows the choice above; setTableViewHeight() comes after
  // it because that call lays out the page from the stored heights.
  updateTopImageHeight();
  setTableViewHeight(static_cast<double>(PubServiceListLayout::listHeight(datas_, isVideoStyle(), w)));
  if (auto* table = tableView()) table->reloadData();
}

int64_t SpecialMiniController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return PubServiceListLayout::rowCount(datas_.size(), isVideoStyle());
}

double SpecialMiniController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return PubServiceListLayout::rowHeight(datas_, isVideoStyle(), path.row, miniScreenWidth());
}

ui::TableViewCellRef SpecialMiniController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
  const bool video = isVideoStyle();
  // Row 1, for example, covers items 2 and 3; both get the page's push flag before their shared
  // cell is made.
  if (video)
    for (int64_t i : {2 * path.row, 2 * path.row + 1})
      if (auto item = miniItemAt(datas_, i)) item->isFromPush = isFromPush();
  return PubServiceListLayout::cellForRow(table, datas_, video, path.row, sharedAs<SpecialMiniController>());
}

double SpecialMiniController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) {
  return PubServiceListLayout::headerHeight(isVideoStyle());
}

std::shared_ptr<ui::View> SpecialMiniController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  return PubServiceListLayout::headerView(isVideoStyle(), miniScreenWidth());
}

void SpecialMiniController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  // A two-item row opens its items only through their buttons.
  openItem(PubServiceListLayout::selectedItem(datas_, isVideoStyle(), path.row));
}

TVAPP_INTERFACE_REGISTRATIONS(SpecialMiniController) {
  // The name must be the one the constructor hands to the base class, so that the page finds its
  // builder.
  ui::Nib::registerBuilder(SpecialMiniController::kInterfaceFile, &SpecialMiniController::buildPage);
  registerScreen<SpecialMiniController>();
}
