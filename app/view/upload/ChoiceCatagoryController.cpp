/*
 * Shows the channels fetched from the service as a table and hands the tapped one to whoever
 * opened the screen. `viewDidLoad` builds the close button and an empty table, then `loadChannels`
 * sends the request. A good reply goes through `showChannels`, which fills the list that the row
 * count, the cells and the selection block all read. A tap or the close button pops the screen.
 */
#include "view/upload/ChoiceCatagoryController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/models/upload/ChoiceChannelsModel.h"
#include "view/common/AlertTool.h"
#include "view/upload/ChoiceCategoryTableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kChoiceBackground = ui::Color::rgb255(243, 243, 243);

}  // namespace

void ChoiceCatagoryController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNagWhite();
  setBackBtnHidden(true);
  closeBtn_ = std::make_shared<ui::Button>(ui::Rect(2, 27, 70, 30));
  closeBtn_->setTitle(std::string("关闭"), ui::ControlStateNormal);
  closeBtn_->setImage(ui::Image::named("myshot_app_iconclose.png"), ui::ControlStateNormal);
  closeBtn_->titleLabel().setFont(ui::Font::systemFont(17));
  closeBtn_->setTitleColor(ui::Color::rgb255(144, 144, 144), ui::ControlStateNormal);
  closeBtn_->setTitleEdgeInsets(ui::EdgeInsets{0, 10, 0, 0});
  closeBtn_->addTarget(this, &ChoiceCatagoryController::closeBtnClick, ui::ControlEventTouchUpInside);
  // Over the navigation bar, where the hidden back button was.
  if (auto* nav = navigationController()) nav->view()->addSubview(closeBtn_);
  view()->setBackgroundColor(kChoiceBackground);
  setTitle(kTitle);
  const ui::Rect screen = ui::Screen::mainBounds();
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // The table is wired up before the request goes out and has no rows until `showChannels` reloads
  // it.
  tableView_->setDataSource(this);
  tableView_->setTableDelegate(this);
  view()->addSubview(tableView_);
  loadChannels();
}

void ChoiceCatagoryController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The button sits in the navigation controller's view, not in this screen's, so it would stay
  // over the next screen if it were not taken off here.
  if (closeBtn_) closeBtn_->removeFromSuperview();
}

void ChoiceCatagoryController::closeBtnClick() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void ChoiceCatagoryController::loadChannels() {
  AlertTool::showHUD(std::string());
  // The request holds the screen only weakly, so a slow reply does not keep a closed screen alive;
  // it ends the HUD and is then dropped.
  std::weak_ptr<ChoiceCatagoryController> weak = sharedAs<ChoiceCatagoryController>();
  ShotService::sharedInstance().requestWithInfo(
      Json::object(), kChannelsAction, "POST",
      [weak](const ResponseModel& reply) {
        // Every reply ends the HUD: a refusal left it spinning over an empty list.
        AlertTool::dismissHUD();
        auto self = weak.lock();
        if (!self) return;
        // A refusal, or a list that cannot be read, is said: an empty picker alone tells nothing.
        if (reply.code() != 0 || !reply.data().is_array()) {
          AlertTool::showMessage(reply.refusalText());
          return;
        }
        self->showChannels(reply.data());
      },
      [weak](const std::string& error) {
        AlertTool::dismissHUD();
        // The error is shown only while the screen still exists, but the HUD is ended either way
        // because it does not belong to the screen.
        if (weak.lock()) AlertTool::showMessage(error);
      });
}

void ChoiceCatagoryController::showChannels(const Json& data) {
  // The whole list is replaced before the reload, so row count and cells come from the same data.
  dataArray_ = modelsFromArray<ChoiceChannelsModel>(data);
  if (tableView_) tableView_->reloadData();
}

ui::TableViewCellRef ChoiceCatagoryController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& path) {
  auto cell =
      std::dynamic_pointer_cast<ChoiceCategoryTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // The cast gives null both when the queue is empty and when it returns a cell of another class;
  // a new one is then loaded.
  if (!cell) cell = ChoiceCategoryTableViewCell::load();
  // The table must be given a cell, so a plain one stands in when the interface cannot be loaded.
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  // The builder sets no identifier, and without one the cell could not be found again in the reuse
  // queue.
  cell->setReuseIdentifier(kCellIdentifier);
  cell->reSetCellWith(dataArray_, path);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

std::shared_ptr<ui::View> ChoiceCatagoryController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  // The band has the colour of the screen behind it, so it reads as a gap above the rows.
  auto band = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), kHeaderHeight));
  band->setBackgroundColor(kChoiceBackground);
  return band;
}

void ChoiceCatagoryController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // With no block set a tap does nothing, and the screen stays open.
  if (!setBlock_) return;
  // The block may release this screen's last owner; keep it until the pop is done.
  auto keep = shared_from_this();
  setBlock_(dataArray_, path.row);
  if (auto* nav = navigationController()) nav->popViewController(true);
}
