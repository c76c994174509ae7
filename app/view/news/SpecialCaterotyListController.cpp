#include "view/news/SpecialCaterotyListController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpService.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/news/SpecialCaterotyListCell.h"
#include "view/news/SpecialTopicController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

const bool kSpecialCaterotyListRegistered = [] {
  ui::Nib::registerBuilder(SpecialCaterotyListController::kInterfaceFile, &SpecialCaterotyListController::buildPage);
  registerScreen<SpecialCaterotyListController>();
  return true;
}();

// The items of a successful reply; none when `data` is no object or holds no list.
std::vector<std::shared_ptr<ContentModel>> caterotyListItems(const ResponseModel& reply) {
  const Json& data = reply.data();
  auto lists = data.is_object() ? data.find("lists") : data.end();
  if (!data.is_object() || lists == data.end() || !lists->is_array()) return {};
  return modelsFromArray<ContentModel>(*lists);
}

}  // namespace

SpecialCaterotyListController::SpecialCaterotyListController() : BaseViewController(kInterfaceFile) {}

SpecialCaterotyListController::~SpecialCaterotyListController() = default;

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
  currentPage_ = 1;
  action_ = kListsAction;
  keys_ = kItemKeys;
  param_ = {{"pagesize", kPageSize}, {"catid", catId_}, {"_lk", keys_}, {"order", "n"}};
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerNib(SpecialCaterotyListCell::kInterfaceFile, SpecialCaterotyListCell::kReuseIdentifier);
    addHeaderWithTarget(*table, this, &SpecialCaterotyListController::loadData);
    addFooterWithTarget(*table, this, &SpecialCaterotyListController::loadMore);
  }
  loadData();
}

void SpecialCaterotyListController::loadData() {
  showHUD(std::string());
  currentPage_ = 1;
  param_["page"] = 1;
  SpecialTopicController::requestFor(
      *this, param_, action_, false, [this](const ResponseModel& reply) { onList(reply); },
      [this](const std::string&) {
        dismissHUD();
        if (auto* table = tableView()) headerEndRefreshing(*table);
      });
}

void SpecialCaterotyListController::onList(const ResponseModel& reply) {
  dismissHUD();
  if (auto* table = tableView()) headerEndRefreshing(*table);
  if (reply.code() != 0) {
    AlertTool::showMessage(SpecialTopicController::dataMessage(reply));
    return;
  }
  datas_ = caterotyListItems(reply);
  if (auto* table = tableView()) table->reloadData();
}

void SpecialCaterotyListController::loadMore() {
  param_["page"] = currentPage_ + 1;
  SpecialTopicController::requestFor(
      *this, param_, action_, false, [this](const ResponseModel& reply) { onMore(reply); },
      [this](const std::string&) {
        if (auto* table = tableView()) footerEndRefreshing(*table);
      });
}

void SpecialCaterotyListController::onMore(const ResponseModel& reply) {
  if (auto* table = tableView()) footerEndRefreshing(*table);
  if (reply.code() != 0) {
    AlertTool::showMessage(SpecialTopicController::dataMessage(reply));
    return;
  }
  // The list has no end: an empty page still moves the counter on.
  ++currentPage_;
  auto more = caterotyListItems(reply);
  datas_.insert(datas_.end(), more.begin(), more.end());
  if (auto* table = tableView()) table->reloadData();
}

int64_t SpecialCaterotyListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(datas_.size());
}

ui::TableViewCellRef SpecialCaterotyListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier(SpecialCaterotyListCell::kReuseIdentifier);
  if (auto* row = dynamic_cast<SpecialCaterotyListCell*>(cell.get());
      row && path.row >= 0 && path.row < static_cast<int64_t>(datas_.size()))
    row->updateCell(datas_[static_cast<size_t>(path.row)]);
  return cell ? cell : std::make_shared<ui::TableViewCell>();
}

double SpecialCaterotyListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return SpecialCaterotyListCell::rowHeight(ui::Screen::mainBounds().width());
}

void SpecialCaterotyListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return;
  ui::ViewController* host = navigationController();
  JumpService::sharedInstance().direct(datas_[static_cast<size_t>(path.row)], host ? host : this);
}
