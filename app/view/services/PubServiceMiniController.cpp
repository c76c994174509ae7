/*
 * Shows the items of one category as a single list that grows page by page. First load, pull-down
 * and pull-up all go through paged_, and pagingSetup supplies what it needs to send a request,
 * read the rows and show the result. A first page also replaces the category and goes on to load
 * the child menus, while later pages just redraw. The category decides the list style, so datas_
 * and currentCategory_ together determine what the table shows.
 */
#include "view/services/PubServiceMiniController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/PageRefusal.h"
#include "view/common/PubServiceListLayout.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The message of a refused list request: the one inside `data`.
double pubMiniScreenWidth() { return ui::Screen::mainBounds().width(); }

}  // namespace

PubServiceMiniController::PubServiceMiniController() : PubServicePageController(kInterfaceFile) {}

PubServiceMiniController::~PubServiceMiniController() = default;

// setup() must come before loadData(), because it fills the action and parameters from which the
// page requests are made.
void PubServiceMiniController::viewDidLoad() {
  PubServicePageController::viewDidLoad();
  setup();
  setupRefresh();
  loadData();
}

void PubServiceMiniController::setup() {
  setupPage();
  datas_.clear();
  action_ = kListsAction;
  param_ = {{"pagesize", kPageSize}, {"_nk", kCategoryKeys}, {"_lk", kItemKeys}};
  // The id is read here once, so a screen that opens this page has to set it before the view
  // loads.
  if (!catId().empty()) param_["catid"] = catId();
}

void PubServiceMiniController::setupRefresh() {
  // The controls sit on the outer scroll view and not on the table. The header calls the same
  // loadData as the first load; without a scroll view neither control is added.
  if (auto* scroll = scrollView()) {
    addHeaderWithTarget(*scroll, this, &PubServiceMiniController::loadData);
    addFooterWithTarget(*scroll, this, &PubServiceMiniController::loadMore);
  }
}

void PubServiceMiniController::loadData() { paged_.refresh(true); }

void PubServiceMiniController::loadMore() { paged_.more(true); }

// The callbacks capture this as a plain pointer, so the setup must not be used after the
// controller is gone.
PubServiceMiniController::Paged::Setup PubServiceMiniController::pagingSetup() {
  Paged::Setup setup;
  setup.send = Paged::modelListRequest<ContentModel>(param_, action_);
  // The list has no end: an empty page still moves the counter on.
  setup.emptyPageCounts = true;
  // A first page without a list empties the page; a later one without a list adds nothing.
  setup.rows = [](const ResponseModel& reply, const Paged::Pull& pull) {
    auto rows = pageReplyRows<ContentModel>(reply);
    // An unset optional means no list came, an empty one means a list of nothing; emplace() turns
    // the first into the second. If data is not an object, even a first page stays unset.
    if (!rows && !pull.more && reply.data().is_object()) rows.emplace();
    return rows;
  };
  // Looked up at each call instead of being captured once, since the view can be absent.
  setup.list = [this] { return scrollView(); };
  setup.showHud = [this] { showHUD(std::string()); };
  setup.dismissHud = [this] { dismissHUD(); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { AlertTool::showMessage(reply.refusalText()); };
  setup.shown = [this](const ResponseModel& reply, const Paged::Pull& pull, bool listed) {
    // A first page goes through showCategory even without rows, because title and list style may
    // have changed. A later page keeps the category and redraws only if it brought a list, so a
    // reply without one costs no reload.
    if (!pull.more) {
      if (reply.data().is_object()) showCategory(reply.data());
    } else if (listed) {
      refreshView();
    }
  };
  return setup;
}

void PubServiceMiniController::showCategory(const Json& data) {
  auto nowcat = data.find("nowcat");
  // Replaced whole, so nothing of the earlier category lingers. With no nowcat the model comes
  // from an empty object and the title is blank.
  currentCategory_ =
      BaseModel::make<CategoryModel>(nowcat != data.end() && nowcat->is_object() ? *nowcat : Json::object());
  setTitle(currentCategory_->catname.value_or(""));
  loadChlidMenu();
}

// The table is made as tall as its list, which leaves the scrolling to the outer scroll view. The
// height is set before the reload and uses the same items, style and width as the row callbacks;
// if they differed, rows would be cut off or a gap would show.
void PubServiceMiniController::refreshView() {
  const double w = pubMiniScreenWidth();
  refreshBanner(currentCategory_.get());
  setTableViewHeight(static_cast<double>(PubServiceListLayout::listHeight(datas_, isTwoUp(), w)));
  if (auto* table = tableView()) table->reloadData();
  refreshBar();
}

// Worked out afresh at each call, so a new category takes effect without a flag to update. Before
// the first reply the category is null and is passed on as such.
bool PubServiceMiniController::isTwoUp() const { return PubServiceListLayout::isTwoUp(currentCategory_.get()); }

int64_t PubServiceMiniController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return PubServiceListLayout::rowCount(datas_.size(), isTwoUp());
}

double PubServiceMiniController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return PubServiceListLayout::rowHeight(datas_, isTwoUp(), path.row, pubMiniScreenWidth());
}

ui::TableViewCellRef PubServiceMiniController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& path) {
  return PubServiceListLayout::cellForRow(table, datas_, isTwoUp(), path.row, sharedAs<PubServiceMiniController>());
}

double PubServiceMiniController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) {
  return PubServiceListLayout::headerHeight(isTwoUp());
}

std::shared_ptr<ui::View> PubServiceMiniController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  return PubServiceListLayout::headerView(isTwoUp(), pubMiniScreenWidth());
}

void PubServiceMiniController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  // The style goes along with the row, as a row number need not equal an item's index in datas_.
  openItem(PubServiceListLayout::selectedItem(datas_, isTwoUp(), path.row));
}

// Ties this page's interface name to the page layout it shares with the collection page; the
// collection page opens this one through screenFromInterfaceFile.
TVAPP_INTERFACE_REGISTRATIONS(PubServiceMiniController) {
  ui::Nib::registerBuilder(PubServiceMiniController::kInterfaceFile, &PubServicePageController::buildPage);
  registerScreen<PubServiceMiniController>();
}
