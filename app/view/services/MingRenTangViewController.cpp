#include "view/services/MingRenTangViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/JumpService.h"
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

void MingRenTangViewController::setDictInfo(const Json& value) {
  dictInfo_ = value.is_object() ? value : Json::object();
}

ui::NavigationController* MingRenTangViewController::nav() const { return nav_.lock().get(); }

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
  tableView_->registerNib(MingRenBaseTableViewCell::kInterfaceFile, "cell");
  view()->addSubview(tableView_);
  refresh();
  addQuickPullControls(*tableView_, this, &MingRenTangViewController::refresh, &MingRenTangViewController::loadMore);
}

void MingRenTangViewController::refresh() { loadListsWith(paging_.refresh()); }

void MingRenTangViewController::loadMore() {
  if (auto request = paging_.loadMore()) loadListsWith(*request);
}

void MingRenTangViewController::loadListsWith(const ListPaging::Request& request) {
  const Json pamer = {{"catid", foundation::jsonString(dictInfo_, "type_value")},
                      {"page", std::to_string(request.page)},
                      {"pagesize", kPageSize}};
  std::weak_ptr<MingRenTangViewController> weak = sharedAs<MingRenTangViewController>();
  MobService::sharedInstance().requestWithInfo(
      pamer, kListsAction, "POST",
      [weak, request](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self) return;
        if (response.code() != 0) {
          self->paging_.failed(request);
          return;
        }
        const Json& data = response.data();
        auto rows = data.is_object() && data.contains("lists") ? modelsFromArray<ContentModel>(data.at("lists"))
                                                               : std::vector<std::shared_ptr<ContentModel>>();
        if (!self->paging_.take(request, std::move(rows), self->lists_)) return;
        if (self->tableView_) self->tableView_->reloadData();
      },
      [weak, request](const std::string&) {
        if (auto self = weak.lock()) self->paging_.failed(request);
      });
}

int64_t MingRenTangViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

ui::TableViewCellRef MingRenTangViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<MingRenBaseTableViewCell>(table.dequeueReusableCell("cell", path));
  if (!cell) cell = ui::Nib::loadFirst<MingRenBaseTableViewCell>(MingRenBaseTableViewCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const size_t row = static_cast<size_t>(path.row);
  if (row >= lists_.size() || !lists_[row]) return cell;
  const ContentModel& person = *lists_[row];
  if (cell->headerImge) {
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
  ui::ViewController* host = nav();
  JumpService::sharedInstance().direct(lists_[row], host ? host : this);
}
