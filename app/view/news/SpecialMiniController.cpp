#include "view/news/SpecialMiniController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/services/PubServiceListLayout.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Screen.h"

namespace {

const bool kSpecialMiniRegistered = [] {
  ui::Nib::registerBuilder(SpecialMiniController::kInterfaceFile, &SpecialMiniController::buildPage);
  registerScreen<SpecialMiniController>();
  return true;
}();

double miniScreenWidth() { return ui::Screen::mainBounds().width(); }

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

bool SpecialMiniController::isVideoStyle() const {
  return !isOriginal_ && SpecialTopicController::isVideoStyle(currentCategory_.get());
}

void SpecialMiniController::viewDidLoad() {
  SpecialTopicController::viewDidLoad();
  datas_.clear();
  setupTopicPage();
  currentPage_ = 1;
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

void SpecialMiniController::loadData() {
  currentPage_ = 1;
  param_["page"] = 1;
  loadPage(param_, action_, true, [this](const Json& data) { onList(data); });
}

void SpecialMiniController::onList(const Json& data) {
  auto lists = data.is_object() ? data.find("lists") : data.end();
  if (data.is_object() && lists != data.end() && lists->is_array())
    datas_ = modelsFromArray<ContentModel>(*lists);
  else
    foundation::log::error("topic " + catId() + ": the list reply holds no item list; the items stay");
  if (isOriginal_) {
    setTitle(titles_);
    refreshView();
  } else {
    loadTopImgeData();
  }
}

void SpecialMiniController::loadMore() {
  showHUD(std::string());
  param_["page"] = currentPage_ + 1;
  requestFor(
      *this, param_, action_, true, [this](const ResponseModel& reply) { onMore(reply); },
      [this](const std::string&) {
        endFooterRefreshing();
        dismissHUD();
      });
}

void SpecialMiniController::onMore(const ResponseModel& reply) {
  dismissHUD();
  endFooterRefreshing();
  if (reply.code() != 0) {
    AlertTool::showMessage(dataMessage(reply));
    return;
  }
  const Json& data = reply.data();
  auto lists = data.is_object() ? data.find("lists") : data.end();
  if (!data.is_object() || lists == data.end() || !lists->is_array()) return;
  // The list has no end: an empty page still moves the counter on.
  ++currentPage_;
  auto more = modelsFromArray<ContentModel>(*lists);
  datas_.insert(datas_.end(), more.begin(), more.end());
  refreshView();
}

void SpecialMiniController::refreshView() {
  const double w = miniScreenWidth();
  makeTopImageView();
  layoutDescription();
  if (const auto* category = currentCategory_.get()) {
    if (auto icon = SpecialTopicController::detImgUrl(category)) setTopImageUrl(*icon);
    if (topImageView_->url().empty()) setTopImageUrl(category->image.value_or(""));
  }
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
