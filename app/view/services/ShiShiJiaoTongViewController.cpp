/*
 * Lists the child categories of a menu entry's category in a striped table under a fixed notice,
 * and opens a further page for the one touched. Loading the view builds the request parameters
 * from the menu, creates the table and sends the request, so the menu must be set before that. A
 * pull-down repeats the request with the same parameters. A successful reply replaces lists_ and
 * reloads the table, whose row methods read from that vector.
 */
#include "view/services/ShiShiJiaoTongViewController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/services/SSJTNextViewController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace traffic_categories {

// Taken off the screen height to size the table: on a screen 667 high the table is 603 high.
constexpr double kBarsHeight = 64;

// A category row: the schedule icon and the category's name.
class CategoryCell : public ui::TableViewCell {
 public:
  // The identifier must match the one dequeued in tableViewCellForRowAtIndexPath, or these cells
  // would not be found for reuse.
  CategoryCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "cell") {}
  // Subviews go in once the cell is owned: a subview holds its superview weakly.
  static std::shared_ptr<CategoryCell> make() {
    auto cell = std::make_shared<CategoryCell>();
    cell->build();
    return cell;
  }
  void build() {
    const double width = ui::Screen::mainBounds().width();
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(13, 17, 12, 12));
    icon->setImage(ui::Image::named("playbill_cell_icon"));
    // The label starts at 35 and leaves 10 free at the right: on a screen 320 wide it is 275 wide
    // and ends at 310.
    name = std::make_shared<ui::Label>(ui::Rect(35, 13, width - 45, 20));
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(ui::Color::rgb255(76, 76, 76));
    contentView().addSubview(icon);
    contentView().addSubview(name);
  }
  // Unset until build() runs, so cells must come from make(); the row method relies on it being
  // there.
  std::shared_ptr<ui::Label> name;
};

}  // namespace traffic_categories

std::shared_ptr<ui::View> ShiShiJiaoTongViewController::noticeHeader() {
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, 320, kHeaderHeight));
  header->setBackgroundColor(ui::Color::rgb255(223, 223, 223));
  auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 320, kHeaderHeight));
  background->setImage(ui::Image::named("mystore_topbg1.png"));
  // The table widens its section header to its own width; the strip's picture goes with it, so no
  // bare band is left at the right on a screen wider than 320 pt.
  background->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  auto notice = std::make_shared<ui::Label>(ui::Rect(40, 0, 270, 40));
  notice->setNumberOfLines(2);
  notice->setFont(ui::Font::systemFont(14));
  notice->setTextColor(ui::Color::rgb255(135, 135, 135));
  notice->setBackgroundColor(ui::Color::clear());
  notice->setText(kNoticeText);
  background->addSubview(notice);
  header->addSubview(background);
  return header;
}

ShiShiJiaoTongViewController::ShiShiJiaoTongViewController() = default;

ShiShiJiaoTongViewController::~ShiShiJiaoTongViewController() = default;

void ShiShiJiaoTongViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
  lists_.clear();
  // Built once here from the menu, so a menu set later does not change what loadLists() sends. A
  // missing menu or type_value gives an empty catid.
  pamer_ = {{"catid", menu_ ? menu_->type_value.value_or("") : std::string()},
            {"_ck", "catid,catname,child,full_path"}};
  const ui::Rect screen = ui::Screen::mainBounds();
  tableView_ = std::make_shared<ui::TableView>(
      ui::Rect(0, 0, screen.width(), screen.height() - traffic_categories::kBarsHeight));
  tableView_->setDataSource(this);
  tableView_->setTableDelegate(this);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  view()->addSubview(tableView_);
  loadLists();
  std::weak_ptr<ShiShiJiaoTongViewController> weak = sharedAs<ShiShiJiaoTongViewController>();
  addHeaderWithCallback(*tableView_, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->loadLists();
    // Ends the header at once; the rows change later, when the reply reaches the callback in
    // loadLists().
    headerEndRefreshing(*self->tableView_);
  });
}

void ShiShiJiaoTongViewController::loadLists() {
  std::weak_ptr<ShiShiJiaoTongViewController> weak = sharedAs<ShiShiJiaoTongViewController>();
  MobService::sharedInstance().requestWithInfo(
      pamer_, kCategoryAction, "POST",
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self || response.code() != 0) return;
        // Reached only for code 0, so a refused reply keeps the rows shown, while a successful one
        // without children empties the table.
        self->lists_.clear();
        const Json& data = response.data();
        if (data.is_object() && data.contains("children"))
          self->lists_ = modelsFromArray<ContentModel>(data.at("children"));
        if (self->tableView_) self->tableView_->reloadData();
      },
      [](const std::string&) {});
}

int64_t ShiShiJiaoTongViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(lists_.size());
}

ui::TableViewCellRef ShiShiJiaoTongViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
  auto cell =
      std::dynamic_pointer_cast<traffic_categories::CategoryCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) cell = traffic_categories::CategoryCell::make();
  // A negative row wraps to a huge value, so the single comparison with the size rejects both
  // ends.
  const size_t row = static_cast<size_t>(path.row);
  if (row < lists_.size() && lists_[row]) cell->name->setText(lists_[row]->catname.value_or(""));
  // Set on every call because a reused cell may come from a row of the other shade: row 0 gets the
  // lighter grey, row 1 the darker.
  cell->setBackgroundColor(path.row % 2 == 1 ? ui::Color::rgb255(226, 226, 226) : ui::Color::rgb255(245, 245, 245));
  return cell;
}

std::shared_ptr<ui::View> ShiShiJiaoTongViewController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  return noticeHeader();
}

void ShiShiJiaoTongViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Done before the checks, so the highlight clears even when no page opens.
  table.deselectRow(path, true);
  const size_t row = static_cast<size_t>(path.row);
  if (row >= lists_.size() || !lists_[row]) return;
  auto next = std::make_shared<SSJTNextViewController>();
  next->setCatid(lists_[row]->catid.value_or(""));
  next->setCatname(lists_[row]->catname.value_or(""));
  // Without a navigation controller nothing is shown and the new page is released.
  if (auto* nav = navigationController()) nav->pushViewController(next, true);
}
