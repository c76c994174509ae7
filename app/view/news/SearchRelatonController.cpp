/*
 * Shows the search results for one set of keywords as a page, leaving requests, rows and failure
 * display to a SearchResultList made in viewDidLoad. The interface builder hands over the table
 * through setTableView, so the list can attach to it before its first reload. Order and keywords
 * are read once, when the request parameters are put together. A tapped row comes back through the
 * list's handler to touched, which marks the item and passes it on.
 */
#include "view/news/SearchRelatonController.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenRegistration.h"
#include "view/news/SearchResultList.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: the list filling the page.
ui::Nib::Objects buildSearchRelatonController(ui::Responder* owner) {
  auto* page = dynamic_cast<SearchRelatonController*>(owner);
  return SearchResultList::buildListPage([page](const std::shared_ptr<ui::TableView>& table) {
    if (page) page->setTableView(table);
  });
}

// datas() returns a reference, so its fallback before the view loads must outlive the call; a
// local vector would dangle.
const std::vector<std::shared_ptr<ContentModel>> kNoRelatedRows;
// Made the first time it is asked for, not at every start of the program.
const Json& noRelatedParams() {
  static const Json empty = Json::object();
  return empty;
}

}  // namespace

SearchRelatonController::SearchRelatonController() : BaseViewController(kInterfaceFile) {}

SearchRelatonController::~SearchRelatonController() = default;

std::optional<std::string> SearchRelatonController::sortOrder(int32_t order) {
  switch (order) {
    case 1: return "views";
    case 2: return "comment";
    case 3: return "id";
    default: return std::nullopt;
  }
}

void SearchRelatonController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  Json params = {{"pagesize", SearchResultList::kPageSize}, {"q", keywords_}, {"_sk", "*"}};
  // An order outside 1 to 3, such as the initial 0, leaves the key out instead of sending an empty
  // one.
  if (auto sort = sortOrder(order_)) params["s_order"] = *sort;
  // The controller owns the list and the list owns this handler; a strong pointer in it would keep
  // both alive for good.
  std::weak_ptr<SearchRelatonController> weak = weakAs<SearchRelatonController>();
  results_ =
      std::make_shared<SearchResultList>(*this, std::move(params), [weak](const std::shared_ptr<ContentModel>& item) {
        if (auto self = weak.lock()) self->touched(item);
      });
  results_->attach(tableView_.lock());
  results_->reload();
}

void SearchRelatonController::loadData() {
  if (results_) results_->reload();
}

void SearchRelatonController::touched(const std::shared_ptr<ContentModel>& item) {
  item->isRelation = true;
  if (auto* listener = delegate()) {
    listener->onDidTouchSearchContent(item);
    return;
  }
  JumpDispatcher::shared().direct(item, navigationController());
}

const std::vector<std::shared_ptr<ContentModel>>& SearchRelatonController::datas() const {
  return results_ ? results_->datas() : kNoRelatedRows;
}

int64_t SearchRelatonController::currentPage() const { return results_ ? results_->currentPage() : 1; }

const Json& SearchRelatonController::param() const { return results_ ? results_->param() : noRelatedParams(); }

TVAPP_INTERFACE_REGISTRATIONS(SearchRelatonController) {
  ui::Nib::registerBuilder(SearchRelatonController::kInterfaceFile, buildSearchRelatonController);
  registerScreen<SearchRelatonController>();
}
