/*
 * Shows one category of people as a table that loads page by page. The paging helper `paged_` owns
 * the sequence: refresh and load-more only trigger it, it sends requests through the block given
 * in `pagingSetup`, puts the rows into `lists_` and then has the table reloaded. The table
 * callbacks read `lists_` by row, and a tap hands the item to the dispatcher. The tab's entry must
 * be set before the view loads, because loading sends the first request at once.
 */
#include "view/services/MingRenTangViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/services/MingRenBaseTableViewCell.h"

#include "platform/foundation/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

namespace fame_list {

// Practically no section header.
constexpr double kNoHeaderHeight = 1e-11;

}  // namespace fame_list

MingRenTangViewController::MingRenTangViewController() = default;

MingRenTangViewController::~MingRenTangViewController() = default;

// Anything that is not an object is replaced by an empty one, so later lookups by key always work
// on an object.
void MingRenTangViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
}

ui::NavigationController* MingRenTangViewController::nav() const { return nav_.lock().get(); }

// The old controller is dropped first, so passing null clears it. Only a weak reference is kept:
// this list does not prolong the life of the navigation controller it is shown in.
void MingRenTangViewController::setNav(ui::NavigationController* value) {
  nav_.reset();
  if (value) nav_ = std::static_pointer_cast<ui::NavigationController>(value->weak_from_this().lock());
}

void MingRenTangViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  lists_.clear();
  tableView_ = std::make_shared<ui::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tableView_->setDataSource(this);
  tableView_->setTableDelegate(this);
  // The identifier must match the one used when rows are dequeued.
  tableView_->registerNib(MingRenBaseTableViewCell::kInterfaceFile, "cell");
  view()->addSubview(tableView_);
  refresh();
  addQuickPullControls(*tableView_, this, &MingRenTangViewController::refresh, &MingRenTangViewController::loadMore);
}

void MingRenTangViewController::refresh() { paged_.refresh(); }

void MingRenTangViewController::loadMore() { paged_.more(); }

// Runs while the object is being constructed, as part of initialising `paged_`. The blocks
// therefore only capture `this` and read the members when they are called, which is how an entry
// set after construction still reaches the request.
MingRenTangViewController::Paged::Setup MingRenTangViewController::pagingSetup() {
  Paged::Setup setup;
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    const Json pamer = {{"catid", foundation::jsonString(dictInfo_, "type_value")},
                        {"page", std::to_string(pull.request.page)},
                        {"pagesize", kPageSize}};
    MobService::sharedInstance().requestWithInfo(pamer, kListsAction, "POST", std::move(done), std::move(failed));
  };
  // A reply without a list empties the page it answers.
  setup.rows = &Paged::listOrEmpty<ContentModel>;
  setup.shown = [this](const ResponseModel&, const Paged::Pull&, bool) {
    // `refresh` is public and can be called before the view has loaded, when there is no table
    // yet.
    if (tableView_) tableView_->reloadData();
  };
  return setup;
}

int64_t MingRenTangViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

ui::TableViewCellRef MingRenTangViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<MingRenBaseTableViewCell>(table.dequeueReusableCell("cell", path));
  // If no cell of the right class can be dequeued, one is built from the interface; if that fails
  // too, a plain cell is returned so the table never gets null.
  if (!cell) cell = ui::Nib::loadFirst<MingRenBaseTableViewCell>(MingRenBaseTableViewCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // A negative row becomes a very large unsigned number, so the single comparison below rejects it
  // along with rows past the end.
  const size_t row = static_cast<size_t>(path.row);
  if (row >= lists_.size() || !lists_[row]) return cell;
  const ContentModel& person = *lists_[row];
  if (cell->headerImge) {
    // The radius is half of the 50-point portrait, which makes it a circle; without clipping the
    // picture's corners would still show.
    cell->headerImge->layer().cornerRadius = MingRenBaseTableViewCell::kPortraitRadius;
    cell->headerImge->setClipsToBounds(true);
    cell->headerImge->setImageUrl(person.thumb.value_or(""), nullptr);
  }
  if (cell->nameLabel) cell->nameLabel->setText(person.title.value_or(""));
  if (cell->label1) cell->label1->setText(person.description.value_or(""));
  return cell;
}

double MingRenTangViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MingRenBaseTableViewCell::kRowHeight;
}

double MingRenTangViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) {
  return fame_list::kNoHeaderHeight;
}

void MingRenTangViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  const size_t row = static_cast<size_t>(path.row);
  if (row >= lists_.size() || !lists_[row]) return;
  // The weak reference may have expired or never been set; the item then opens from this page.
  ui::ViewController* host = nav();
  JumpDispatcher::shared().direct(lists_[row], host ? host : this);
}
