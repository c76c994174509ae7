/*
 * Loads the items of a category page by page and shows each as a picture row. The builder connects
 * the table to the controller, viewDidLoad fills the request fields and asks for the first page,
 * and the pulls lead to loadData and loadMore. Both go to paged_, which fills datas_ and calls
 * back into the HUD, the alert and the table through the callbacks of pagingSetup. The row methods
 * read datas_ and check the row before using it as an index.
 */
#include "view/news/SpecialCaterotyListController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/news/SpecialCaterotyListCell.h"
#include "view/news/SpecialTopicController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

SpecialCaterotyListController::SpecialCaterotyListController() : BaseViewController(kInterfaceFile) {}

SpecialCaterotyListController::~SpecialCaterotyListController() = default;

// With an owner of another class the page is still returned, but its table has no data source. The
// controller keeps just a weak reference, as root holds the table.
ui::Nib::Objects SpecialCaterotyListController::buildPage(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  table->setBackgroundColor(ui::Color::white());
  root->addSubview(table);
  if (auto* page = dynamic_cast<SpecialCaterotyListController*>(owner)) {
    page->tableView_ = table;
    table->setDataSource(page);
    table->setTableDelegate(page);
  }
  return {root};
}

void SpecialCaterotyListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(titStr_);
  datas_.clear();
  // Action and parameters must be in place before the loadData at the end, which sends the first
  // request. catId_ and titStr_ are read here once: setting either later changes neither the
  // request nor the title.
  action_ = kListsAction;
  keys_ = kItemKeys;
  param_ = {{"pagesize", kPageSize}, {"catid", catId_}, {"_lk", keys_}, {"order", "n"}};
  // The cell has to be registered under its identifier before the first reload, since the row
  // method dequeues by that identifier.
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerNib(SpecialCaterotyListCell::kInterfaceFile, SpecialCaterotyListCell::kReuseIdentifier);
    addHeaderWithTarget(*table, this, &SpecialCaterotyListController::loadData);
    addFooterWithTarget(*table, this, &SpecialCaterotyListController::loadMore);
  }
  loadData();
}

void SpecialCaterotyListController::loadData() { paged_.refresh(true); }

void SpecialCaterotyListController::loadMore() { paged_.more(); }

// Runs while the controller is being constructed, as part of the initializer of paged_. At that
// time param_ is an empty object and action_ an empty string, so nothing here may depend on their
// contents. The lambdas store this without calling anything, and tableView() is looked up again at
// each call because the table does not exist yet.
SpecialCaterotyListController::Paged::Setup SpecialCaterotyListController::pagingSetup() {
  Paged::Setup setup;
  setup.send = Paged::plainRequest(MobService::sharedInstance(), param_, action_);
  // A reply without a list reads as an empty page; the list has no end, so an empty page still
  // moves the counter on.
  setup.rows = &Paged::listOrEmpty<ContentModel>;
  setup.emptyPageCounts = true;
  setup.list = [this] { return tableView(); };
  setup.showHud = [this] { showHUD(std::string()); };
  setup.dismissHud = [this] { dismissHUD(); };
  // A refused pull is reported by an alert whether it asked for the first page or a further one.
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { AlertTool::showMessage(reply.refusalText()); };
  // The table is redrawn from datas_ in full, for a reload as for an appended page.
  setup.shown = [this](const ResponseModel&, const Paged::Pull&, bool) {
    if (auto* table = tableView()) table->reloadData();
  };
  return setup;
}

int64_t SpecialCaterotyListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(datas_.size());
}

ui::TableViewCellRef SpecialCaterotyListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(SpecialCaterotyListCell::kReuseIdentifier);
  // A failed cast or a row outside datas_ skips the filling, and a missing cell is replaced by a
  // plain one, so the table never receives null.
  if (auto* row = dynamic_cast<SpecialCaterotyListCell*>(cell.get());
      row && path.row >= 0 && path.row < static_cast<int64_t>(datas_.size()))
    row->updateCell(datas_[static_cast<size_t>(path.row)]);
  return cell ? cell : std::make_shared<ui::TableViewCell>();
}

// Row heights depend on the screen width alone, so the path is ignored and rows stay equal
// whatever their items hold.
double SpecialCaterotyListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return SpecialCaterotyListCell::rowHeight(ui::Screen::mainBounds().width());
}

void SpecialCaterotyListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return;
  // Without a navigation controller the screen itself becomes the host the dispatcher opens the
  // item from.
  ui::ViewController* host = navigationController();
  JumpDispatcher::shared().direct(datas_[static_cast<size_t>(path.row)], host ? host : this);
}

TVAPP_INTERFACE_REGISTRATIONS(SpecialCaterotyListController) {
  ui::Nib::registerBuilder(SpecialCaterotyListController::kInterfaceFile, &SpecialCaterotyListController::buildPage);
  registerScreen<SpecialCaterotyListController>();
}
