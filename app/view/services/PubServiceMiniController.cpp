#include "view/services/PubServiceMiniController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/services/PubServiceListLayout.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

const bool kPubServiceMiniRegistered = [] {
  ui::Nib::registerBuilder(PubServiceMiniController::kInterfaceFile, &PubServicePageController::buildPage);
  registerScreen<PubServiceMiniController>();
  return true;
}();

// The message of a refused list request: the one inside `data`.
double pubMiniScreenWidth() { return ui::Screen::mainBounds().width(); }

}  // namespace

PubServiceMiniController::PubServiceMiniController() : PubServicePageController(kInterfaceFile) {}

PubServiceMiniController::~PubServiceMiniController() = default;

void PubServiceMiniController::viewDidLoad() {
  PubServicePageController::viewDidLoad();
  setup();
  setupRefresh();
  loadData();
}

void PubServiceMiniController::setup() {
  setupPage();
  datas_.clear();
  currentPage_ = 1;
  action_ = kListsAction;
  param_ = {{"pagesize", kPageSize}, {"_nk", kCategoryKeys}, {"_lk", kItemKeys}};
  if (!catId().empty()) param_["catid"] = catId();
}

void PubServiceMiniController::setupRefresh() {
  if (auto* scroll = scrollView()) {
    addHeaderWithTarget(*scroll, this, &PubServiceMiniController::loadData);
    addFooterWithTarget(*scroll, this, &PubServiceMiniController::loadMore);
  }
}

void PubServiceMiniController::loadData() {
  showHUD(std::string());
  currentPage_ = 1;
  param_["page"] = 1;
  std::weak_ptr<PubServiceMiniController> weak = sharedAs<PubServiceMiniController>();
  MobService::sharedInstance().modelArrayRequestWithInfo(
      param_, action_, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onList(reply);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        self->endHeader();
      });
}

void PubServiceMiniController::onList(const ResponseModel& reply) {
  dismissHUD();
  endHeader();
  if (reply.code() != 0) {
    AlertTool::showMessage(reply.refusalText());
    return;
  }
  const Json& data = reply.data();
  if (!data.is_object()) return;
  auto lists = data.find("lists");
  datas_ = lists != data.end() ? modelsFromArray<ContentModel>(*lists) : std::vector<std::shared_ptr<ContentModel>>();
  auto nowcat = data.find("nowcat");
  currentCategory_ =
      BaseModel::make<CategoryModel>(nowcat != data.end() && nowcat->is_object() ? *nowcat : Json::object());
  setTitle(currentCategory_->catname.value_or(""));
  loadChlidMenu();
}

void PubServiceMiniController::loadMore() {
  showHUD(std::string());
  param_["page"] = currentPage_ + 1;
  std::weak_ptr<PubServiceMiniController> weak = sharedAs<PubServiceMiniController>();
  MobService::sharedInstance().modelArrayRequestWithInfo(
      param_, action_, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onMore(reply);
      },
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->endFooter();
        self->dismissHUD();
      });
}

void PubServiceMiniController::onMore(const ResponseModel& reply) {
  dismissHUD();
  endFooter();
  if (reply.code() != 0) {
    AlertTool::showMessage(reply.refusalText());
    return;
  }
  const Json& data = reply.data();
  if (!data.is_object()) return;
  auto lists = data.find("lists");
  if (lists == data.end() || !lists->is_array()) return;
  // The list has no end: an empty page still moves the counter on.
  ++currentPage_;
  auto more = modelsFromArray<ContentModel>(*lists);
  datas_.insert(datas_.end(), more.begin(), more.end());
  refreshView();
}

void PubServiceMiniController::refreshView() {
  const double w = pubMiniScreenWidth();
  refreshBanner(currentCategory_.get());
  setTableViewHeight(static_cast<double>(PubServiceListLayout::listHeight(datas_, isTwoUp(), w)));
  if (auto* table = tableView()) table->reloadData();
  refreshBar();
}

bool PubServiceMiniController::isTwoUp() const { return PubServiceListLayout::isTwoUp(currentCategory_.get()); }

void PubServiceMiniController::endHeader() {
  if (auto* scroll = scrollView()) headerEndRefreshing(*scroll);
}

void PubServiceMiniController::endFooter() {
  if (auto* scroll = scrollView()) footerEndRefreshing(*scroll);
}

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
  openItem(PubServiceListLayout::selectedItem(datas_, isTwoUp(), path.row));
}
