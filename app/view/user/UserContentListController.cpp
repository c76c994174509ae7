/*
 * Runs a paged list of content items that can be opened, or selected and deleted in an edit mode;
 * the Kind given at construction sets the title, the request and the cell types. The paging object
 * fetches the rows, and the table reads them from datas_. In edit mode the table's selection,
 * deleteArray_ and the two buttons of the bottom bar have to agree, so selection changes go
 * through the table's select and deselect handlers. Loading and paging both leave edit mode first.
 */
#include "view/user/UserContentListController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/NewsContentListCell.h"
#include "view/common/NewsContentListImagesCell.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/foundation/Json.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

#include <algorithm>

namespace user_content_list {

// The bar is placed one navigation bar height above the screen's bottom, because the page's own
// area starts below that bar. The delete button gets no title here; setDeleteButtonOff() sets it
// during setup().
std::vector<std::shared_ptr<ui::Responder>> buildInterface(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  const double barTop =
      screen.height() - UserContentListController::kNavigationHeight - UserContentListController::kBarHeight;
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  auto bar = std::make_shared<ui::View>(ui::Rect(0, barTop, w, UserContentListController::kBarHeight));
  bar->setBackgroundColor(ui::Color::white());
  auto line = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
  auto selectAll = std::make_shared<ui::Button>(ui::Rect(0, 0, w / 2, UserContentListController::kBarHeight));
  selectAll->setTitle(std::string("全选"), ui::ControlStateNormal);
  selectAll->titleLabel().setFont(ui::Font::systemFont(16));
  selectAll->setTitleColor(ui::Color::rgb255(85, 85, 85), ui::ControlStateNormal);
  selectAll->setTag(UserContentListController::kSelectAllTag);
  auto remove = std::make_shared<ui::Button>(ui::Rect(w / 2, 0, w / 2, UserContentListController::kBarHeight));
  remove->titleLabel().setFont(ui::Font::systemFont(16));
  bar->addSubview(line);
  bar->addSubview(selectAll);
  bar->addSubview(remove);
  root->addSubview(bar);
  // The page holds these views weakly and the view tree owns them, hence the lock() before each
  // use. With another kind of owner the views are still built, but without outlets or actions.
  if (auto* page = dynamic_cast<UserContentListController*>(owner)) {
    page->deleteView = bar;
    page->selectAllButton = selectAll;
    page->deleteButton = remove;
    selectAll->addTarget(page, &UserContentListController::selectAll, ui::ControlEventTouchUpInside);
    remove->addTarget(page, &UserContentListController::deleteButtonClicked, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace user_content_list

namespace {

const ui::Color kListEditTitleColor = ui::Color::rgb255(85, 107, 176);
const ui::Color kListDeleteOnColor = ui::Color::rgb255(230, 74, 70);

}  // namespace

// Has to choose by the same test as tableViewCellForRowAtIndexPath(), or a picture set's cell
// would get the height of a plain row.
double UserContentListController::rowHeight(const ContentModel& item, double screenWidth, bool pictureSetCells) {
  constexpr int32_t kPictureSet = 3;
  if (pictureSetCells && item.contenttype == kPictureSet) return NewsContentListImagesCell::rowHeight(screenWidth);
  return NewsContentListCell::kRowHeight;
}

// Adds a comma after each id and drops the last one: "12" and "7" give "12,7," and then "12,7". An
// empty list gives an empty string, which the check before pop_back() allows for.
std::string UserContentListController::joinedIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (const auto& id : ids) joined += id + ",";
  if (!joined.empty()) joined.pop_back();
  return joined;
}

UserContentListController::UserContentListController(const Kind& kind)
    : BaseViewController(kind.interfaceFile), kind_(kind) {}

void UserContentListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kind_.title);
  // setup() comes before setupRefresh(), which does nothing without a table, and before the first
  // load, which needs the action and parameters it fills.
  setup();
  setupNav();
  setupRefresh();
  // A kind that loads on appearing is left to viewWillAppear(), so opening the page does not load
  // twice. Such a list also reloads whenever the reader comes back to it.
  if (!kind_.loadsOnAppear) loadData();
}

void UserContentListController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
  if (kind_.loadsOnAppear) loadData();
}

void UserContentListController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void UserContentListController::setup() {
  datas_.clear();
  deleteArray_.clear();
  action_ = kind_.action;
  param_ = {{"pagesize", kPageSize}};
  if (kind_.sendsSk) param_["_sk"] = "*";
  const ui::Rect screen = ui::Screen::mainBounds();
  tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - kNavigationHeight),
                                              ui::TableViewStyle::Grouped);
  tableView->setDataSource(this);
  tableView->setTableDelegate(this);
  tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView->setAllowsMultipleSelectionDuringEditing(true);
  tableView->registerNib(NewsContentListImagesCell::kInterfaceFile, NewsContentListImagesCell::kReuseIdentifier);
  tableView->registerNib(NewsContentListCell::kInterfaceFile, NewsContentListCell::kReuseIdentifier);
  // Index 0 puts the table behind the bar, which would otherwise be covered when edit mode shows
  // it.
  if (view()) view()->insertSubview(tableView, 0);
  if (auto bar = deleteView.lock()) bar->setHidden(true);
  // deleteArray_ was just cleared, so this also puts the select-all button in its starting state.
  setDeleteButtonOff();
}

void UserContentListController::setupNav() {
  eidotBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  eidotBtn_->setTag(kBrowseTag);
  eidotBtn_->setTitle(std::string("编辑"), ui::ControlStateNormal);
  eidotBtn_->titleLabel().setFont(ui::Font::systemFont(17));
  eidotBtn_->setTitleColor(kListEditTitleColor, ui::ControlStateNormal);
  eidotBtn_->sizeToFit();
  eidotBtn_->addTarget(this, &UserContentListController::edit, ui::ControlEventTouchUpInside);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(eidotBtn_));
}

void UserContentListController::setupRefresh() {
  if (!tableView) return;
  addHeaderWithTarget(*tableView, this, &UserContentListController::loadData);
  addFooterWithTarget(*tableView, this, &UserContentListController::loadMore);
}

void UserContentListController::setTableHeight(double height) {
  if (!tableView) return;
  const ui::Rect f = tableView->frame();
  tableView->setFrame(ui::Rect(f.x(), f.y(), f.width(), height));
}

// Switches between browsing and editing. The tag of eidotBtn_ decides the direction, so it must
// change together with the table's editing state: loadData() and loadMore() check isEditing() and
// then count on this call to leave the mode.
void UserContentListController::edit() {
  if (!tableView || !eidotBtn_) return;
  const double screenHeight = ui::Screen::mainBounds().height();
  if (eidotBtn_->tag() == kBrowseTag) {
    tableView->setEditing(true, true);
    eidotBtn_->setTitle(std::string("取消"), ui::ControlStateNormal);
    tableView->reloadData();
    eidotBtn_->setTag(kEditTag);
    if (auto bar = deleteView.lock()) bar->setHidden(false);
    // The table gives up the bar's height while the bar is visible, so the last row can scroll
    // clear of it.
    setTableHeight(screenHeight - kNavigationHeight - kBarHeight);
    return;
  }
  deleteArray_.clear();
  setDeleteButtonOff();
  tableView->setEditing(false, true);
  eidotBtn_->setTitle(std::string("编辑"), ui::ControlStateNormal);
  tableView->reloadData();
  eidotBtn_->setTag(kBrowseTag);
  if (auto bar = deleteView.lock()) bar->setHidden(true);
  if (auto all = selectAllButton.lock()) {
    // The tag is forced so that selectAll() takes its deselecting branch whatever the button
    // showed before. The table has already left editing, so the deselect handler returns early for
    // each row, and the delete button keeps the off state set above.
    all->setTag(kSelectNoneTag);
    selectAll(all.get());
  }
  setTableHeight(screenHeight - kNavigationHeight);
}

// A reply whose code means the user was pushed off gets no message from here; other refusals show
// their text.
void UserContentListController::showRefusal(const ResponseModel& reply) {
  if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(reply.refusalText());
}

void UserContentListController::loadData() {
  // A selection belongs to the rows on screen, so it is dropped before they are fetched anew.
  if (tableView && tableView->isEditing()) edit();
  paged_.refresh(true);
}

UserContentListController::Paged::Setup UserContentListController::pagingSetup() {
  Paged::Setup setup;
  setup.send = Paged::modelListRequest<ContentModel>(param_, action_);
  // An empty page still counts, as the server's paging does.
  setup.emptyPageCounts = true;
  setup.rows = &Paged::listOnly<ContentModel>;
  // The table is looked up on each call, so the paging object never holds a pointer to an older
  // one.
  setup.list = [this]() -> ui::ScrollView* { return tableView.get(); };
  setup.showHud = [] { AlertTool::showHUD(std::string()); };
  setup.dismissHud = [] { AlertTool::dismissHUD(); };
  setup.refused = [](const ResponseModel& reply, const Paged::Pull&) { showRefusal(reply); };
  setup.shown = [this](const ResponseModel&, const Paged::Pull& pull, bool) {
    // Only a refresh checks for an empty list; a further page just reloads the table.
    if (!pull.more) showEmptyState();
    if (tableView) tableView->reloadData();
  };
  return setup;
}

// With rows present, shows the edit button and takes the placeholder away; without rows, does the
// reverse. The placeholder is built once and kept, and the superview check keeps it from being
// added again on repeated empty refreshes.
void UserContentListController::showEmptyState() {
  if (!datas_.empty()) {
    if (eidotBtn_) eidotBtn_->setHidden(false);
    if (notImageView_) notImageView_->removeFromSuperview();
    return;
  }
  if (eidotBtn_) eidotBtn_->setHidden(true);
  if (!tableView) return;
  if (!notImageView_) {
    const double w = ui::Screen::mainBounds().width();
    notImageView_ = std::make_shared<ui::View>(ui::Rect((w - 81) / 2, 60, 81.5, 119.5));
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 81.5, 81));
    picture->setImage(ui::Image::named("uc_no_content"));
    auto words = std::make_shared<ui::ImageView>(ui::Rect(6, 101, 69.5, 18.5));
    words->setImage(ui::Image::named("uc_mine_tipsfont"));
    notImageView_->addSubview(picture);
    notImageView_->addSubview(words);
  }
  const ui::Rect t = tableView->frame();
  // Centres the picture 32 points above the table's middle: in a table 504 high at the top of the
  // page, y is 252 - 32 = 220. This replaces the origin given at creation, of which only the size
  // lasts.
  notImageView_->setCenter(ui::Point{t.x() + t.width() / 2, t.y() + t.height() / 2 - 32});
  if (!notImageView_->superview()) tableView->addSubview(notImageView_);
}

void UserContentListController::loadMore() {
  if (tableView && tableView->isEditing()) edit();
  paged_.more();
}

// Returns null for a row outside datas_, which callers must check. The pointer is borrowed and
// lasts only as long as datas_ holds the item. The section is ignored.
const ContentModel* UserContentListController::itemAt(const ui::IndexPath& path) const {
  if (path.row < 0 || static_cast<size_t>(path.row) >= datas_.size()) return nullptr;
  return datas_[static_cast<size_t>(path.row)].get();
}

ui::TableViewCellRef UserContentListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& path) {
  const ContentModel* item = itemAt(path);
  if (!item) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  const auto& shared = datas_[static_cast<size_t>(path.row)];
  ui::TableViewCellRef cell;
  if (kind_.pictureSetCells && item->contenttype == 3) {
    auto images = std::dynamic_pointer_cast<NewsContentListImagesCell>(
        table.dequeueReusableCellWithIdentifier(NewsContentListImagesCell::kReuseIdentifier));
    if (images) images->updateCell(shared);
    cell = images;
  } else {
    auto row = std::dynamic_pointer_cast<NewsContentListCell>(
        table.dequeueReusableCellWithIdentifier(NewsContentListCell::kReuseIdentifier));
    if (row) row->updateCell(shared);
    cell = row;
  }
  // The cast leaves the cell null when the table hands out nothing or another type, so a plain
  // cell stands in and the table still gets one.
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

double UserContentListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const ContentModel* item = itemAt(path);
  if (!item) return NewsContentListCell::kRowHeight;
  return rowHeight(*item, ui::Screen::mainBounds().width(), kind_.pictureSetCells);
}

// While browsing, a tap opens the item; while editing, it adds the id to deleteArray_. An item
// without an id adds an empty string, so the count still matches the number of selected rows. Ids
// are not checked for duplicates, which is why selectAll() clears the array first.
void UserContentListController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const ContentModel* item = itemAt(path);
  if (!item) return;
  if (!tableView || !tableView->isEditing()) {
    JumpDispatcher::shared().direct(datas_[static_cast<size_t>(path.row)], this);
    return;
  }
  deleteArray_.push_back(item->id.value_or(""));
  if (!deleteArray_.empty()) setDeleteButtonOn();
}

void UserContentListController::tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const ContentModel* item = itemAt(path);
  if (!item || !tableView || !tableView->isEditing()) return;
  // Erases one match only, so if two selected rows share an id, the other one stays counted.
  auto found = std::find(deleteArray_.begin(), deleteArray_.end(), item->id.value_or(""));
  if (found != deleteArray_.end()) deleteArray_.erase(found);
  if (!deleteArray_.empty())
    setDeleteButtonOn();
  else
    setDeleteButtonOff();
}

// Also called when the selection shrinks but is not empty, to renew the count. With 3 of 10 rows
// selected the title ends in "(3)"; at 10 of 10 the select-all button turns into its cancelling
// form too.
void UserContentListController::setDeleteButtonOn() {
  if (auto button = deleteButton.lock()) {
    button->setTitleColor(kListDeleteOnColor, ui::ControlStateNormal);
    button->setTitle("删除 (" + std::to_string(deleteArray_.size()) + ")", ui::ControlStateNormal);
    button->setImage(ui::Image::named("uc_delete_jihuo.png"), ui::ControlStateNormal);
    button->setEnabled(true);
  }
  if (deleteArray_.size() == datas_.size())
    if (auto all = selectAllButton.lock()) {
      all->setTag(kSelectNoneTag);
      all->setTitle(std::string("取消全选"), ui::ControlStateNormal);
    }
}

void UserContentListController::setDeleteButtonOff() {
  if (auto button = deleteButton.lock()) {
    button->setTitleColor(ui::Color::rgb255(170, 170, 170), ui::ControlStateNormal);
    button->setTitle(std::string("删除"), ui::ControlStateNormal);
    button->setImage(ui::Image::named("uc_delete.png"), ui::ControlStateNormal);
    button->setEnabled(false);
  }
  // The select-all button returns to its first form only when nothing is selected; a partial
  // selection leaves it as it was.
  if (deleteArray_.empty())
    if (auto all = selectAllButton.lock()) {
      all->setTag(kSelectAllTag);
      all->setTitle(std::string("全选"), ui::ControlStateNormal);
    }
}

// The button's tag says what the tap does: select every loaded row, or deselect them. Rows on
// pages not yet fetched are not included.
void UserContentListController::selectAll(ui::Control* sender) {
  auto* button = dynamic_cast<ui::Button*>(sender);
  if (!button || !tableView) return;
  deleteArray_.clear();
  const int64_t rows = static_cast<int64_t>(datas_.size());
  if (button->tag() == kSelectAllTag) {
    button->setTag(kSelectNoneTag);
    button->setTitle(std::string("取消全选"), ui::ControlStateNormal);
    for (int64_t row = 0; row < rows; ++row) {
      const ui::IndexPath path{0, row};
      tableView->selectRow(path, true, ui::TableViewScrollPosition::Top);
      // The handler fills deleteArray_ and updates the delete button. It needs the table to be in
      // edit mode, because while browsing it would open each item instead.
      tableViewDidSelectRowAtIndexPath(*tableView, path);
    }
    return;
  }
  button->setTag(kSelectAllTag);
  button->setTitle(std::string("全选"), ui::ControlStateNormal);
  for (int64_t row = 0; row < rows; ++row) {
    const ui::IndexPath path{0, row};
    tableView->deselectRow(path, true);
    // deleteArray_ is already empty here, so in edit mode the handler finds nothing to erase and
    // just turns the delete button off.
    tableViewDidDeselectRowAtIndexPath(*tableView, path);
  }
}

// Posts the selected ids to the same action the list is loaded from. After success, loadData()
// leaves edit mode and fetches the list again, so rows are not removed locally.
void UserContentListController::deleteButtonClicked(ui::Control*) {
  if (deleteArray_.empty()) return;
  AlertTool::showHUD(std::string());
  const Json params = {{"id", joinedIds(deleteArray_)}};
  // The reply may arrive after the page is gone. The weak pointer does not keep the page alive,
  // and the copied text lets the success message appear without it.
  std::weak_ptr<UserContentListController> weak = sharedAs<UserContentListController>();
  const std::string deleted = kind_.deletedText;
  MobService::sharedInstance().requestWithInfo(
      params, action_, "POST",
      [weak, deleted](const ResponseModel& reply) {
        auto self = weak.lock();
        if (reply.code() == 0) {
          AlertTool::showSuccessHUD(deleted);
          if (self) self->loadData();
          return;
        }
        sayRefusal(reply);
      },
      [weak](const std::string& error) {
        AlertTool::dismissHUD();
        AlertTool::showMessage(error);
        if (auto self = weak.lock()) self->edit();
      });
}
