/*
 * Runs the search request page by page and feeds the rows to a table as its data source and
 * delegate. The owner makes the list in a shared pointer, calls attach with a table and then
 * reload; pulls on the table lead to reload and loadMore, and both go through the pager that
 * paging builds on first use. The pager fills datas_, which the row methods read, and reports back
 * through the callbacks set up there. Page and table are held weakly, so the list keeps neither
 * alive.
 */
#include "view/news/SearchResultList.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/BaseViewController.h"
#include "view/common/NewsContentListCell.h"
#include "view/common/NewsContentListImagesCell.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/ui/Screen.h"

#include <algorithm>

SearchResultList::SearchResultList(BaseViewController& page, Json params, TapHandler onTap)
    : page_(page.weakAs<BaseViewController>()), onTap_(std::move(onTap)), param_(std::move(params)) {
  // setKeyword indexes param_ by a string key, which a JSON array or plain value does not allow,
  // so anything but an object is replaced by an empty one.
  if (!param_.is_object()) param_ = Json::object();
}

// A table that outlives its list (a view held elsewhere) must not call into it.
SearchResultList::~SearchResultList() {
  if (auto table = table_.lock()) {
    table->setDataSource(nullptr);
    table->setTableDelegate(nullptr);
  }
}

void SearchResultList::attach(const std::shared_ptr<ui::TableView>& table) {
  table_ = table;
  // After a null table tableView() answers null, and the callbacks that redraw or place a failure
  // check for that.
  if (!table) return;
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table->registerNib(NewsContentListImagesCell::kInterfaceFile, NewsContentListImagesCell::kReuseIdentifier);
  table->registerNib(NewsContentListCell::kInterfaceFile, NewsContentListCell::kReuseIdentifier);
  table->setDataSource(this);
  table->setTableDelegate(this);
  // The weak reference is empty until a shared pointer owns the list, so attach must not be called
  // from the constructor: both pulls would then do nothing. It also lets the table outlive the
  // list.
  std::weak_ptr<SearchResultList> weak = weak_from_this();
  addHeaderWithCallback(*table, [weak] {
    if (auto self = weak.lock()) self->reload();
  });
  addFooterWithCallback(*table, [weak] {
    if (auto self = weak.lock()) self->loadMore();
  });
}

ui::Nib::Objects SearchResultList::buildListPage(
    const std::function<void(const std::shared_ptr<ui::TableView>&)>& outlet) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  // The table is already in root here, and root holds it, so a page that keeps just a weak
  // reference still has its table after this returns.
  if (outlet) outlet(table);
  return {root};
}

// The test on contenttype is the same one that picks the cell class in
// tableViewCellForRowAtIndexPath. Change both together, or a cell is drawn at the other kind's
// height.
double SearchResultList::rowHeight(const ContentModel& item, double screenWidth) {
  if (item.contenttype == 3) return NewsContentListImagesCell::rowHeight(screenWidth);
  return NewsContentListCell::kRowHeight;
}

// Builds the pager once and returns the same one afterwards. The callbacks capture a plain this
// because they live in the pager, which the list owns; the weak reference given to its constructor
// tells it whether the list is still there. The first call must therefore come after the list is
// in a shared pointer.
SearchResultList::Paged& SearchResultList::paging() {
  if (paging_) return *paging_;
  Paged::Setup setup;
  setup.send = Paged::modelListRequest<ContentModel>(param_, action_);
  setup.rows = Paged::listOnly<ContentModel>;
  setup.list = [this] { return tableView(); };
  // Lists have no end: an empty page still moves the counter on.
  setup.emptyPageCounts = true;
  setup.showHud = [this] {
    if (auto page = page_.lock()) page->showHUD(std::string());
  };
  setup.dismissHud = [this] {
    if (auto page = page_.lock()) page->dismissHUD();
  };
  // A pull with more unset asks for the first page, so the negation becomes the "first" argument
  // of showFailure. A refusal brings the server's sentence, an undelivered request the transport's
  // error.
  setup.refused = [this](const ResponseModel& reply, const Paged::Pull& pull) {
    showFailure(!pull.more, reply.refusalText());
  };
  setup.undelivered = [this](const std::string& error, const Paged::Pull& pull) { showFailure(!pull.more, error); };
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool) {
    // A reply to a first-page pull takes down the loading view; a further page leaves it alone.
    if (auto page = page_.lock(); page && !pull.more) page->dismissLoadingView();
    if (auto* table = tableView()) table->reloadData();
  };
  paging_ = std::make_unique<Paged>(std::weak_ptr<const void>(weak_from_this()), datas_, std::move(setup));
  return *paging_;
}

void SearchResultList::reload() { paging().refresh(true); }

void SearchResultList::loadMore() { paging().more(); }

// The floor of 1 covers a pager that exists but has loaded nothing: a loaded page of 0 reads as 1,
// while 3 stays 3.
int64_t SearchResultList::currentPage() const { return paging_ ? std::max<int64_t>(1, paging_->loadedPage()) : 1; }

// A first page that could not be had leaves no empty white list: with no rows to keep, the page
// says why under the query and offers to ask again (tap or pull); over rows already shown, or for
// a further page, the alert says it.
void SearchResultList::showFailure(bool first, const std::string& sentence) {
  auto page = page_.lock();
  auto* table = tableView();
  if (first && datas_.empty() && page && table) {
    page->showLoadFailure(sentence, table->frame());
    return;
  }
  AlertTool::showMessage(sentence);
}

int64_t SearchResultList::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(datas_.size());
}

ui::TableViewCellRef SearchResultList::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // A row outside datas_ gets an empty cell, because the index below is not checked again.
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return std::make_shared<ui::TableViewCell>();
  const auto& item = datas_[static_cast<size_t>(path.row)];
  ui::TableViewCellRef cell;
  if (item->contenttype == 3) {
    // The identifier must be one registered in attach. If the cell that comes back is of another
    // class the cast gives null, and the cell is returned without being filled.
    cell = table.dequeueReusableCellWithIdentifier(NewsContentListImagesCell::kReuseIdentifier);
    if (auto* images = dynamic_cast<NewsContentListImagesCell*>(cell.get())) images->updateCell(item);
  } else {
    cell = table.dequeueReusableCellWithIdentifier(NewsContentListCell::kReuseIdentifier);
    if (auto* standard = dynamic_cast<NewsContentListCell*>(cell.get())) standard->updateCell(item);
  }
  return cell ? cell : std::make_shared<ui::TableViewCell>();
}

double SearchResultList::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return NewsContentListCell::kRowHeight;
  return rowHeight(*datas_[static_cast<size_t>(path.row)], ui::Screen::mainBounds().width());
}

void SearchResultList::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return;
  // The handler may replace the rows (a new search): it gets its own hold on the item.
  auto item = datas_[static_cast<size_t>(path.row)];
  if (onTap_) onTap_(item);
}
