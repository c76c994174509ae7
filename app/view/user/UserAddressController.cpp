#include "view/user/UserAddressController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/user/AddressModel.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a page-sized table.
ui::Nib::Objects buildAddressList(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()));
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  if (auto* list = dynamic_cast<UserAddressController*>(owner)) {
    list->tableView = table;
    table->setDataSource(list);
    table->setTableDelegate(list);
  }
  return {root};
}

const ui::Nib::Registrar kRegistrar(UserAddressController::kInterfaceFile, buildAddressList);

const bool kRegistered = [] {
  ui::Nib::registerController(UserAddressController::kInterfaceFile,
                              [] { return std::make_shared<UserAddressController>(); });
  return true;
}();

}  // namespace

void UserAddressController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("收货地址");
  loadData();
}

void UserAddressController::loadData() {
  AlertTool::showHUD("");
  std::weak_ptr<UserAddressController> weak = sharedAs<UserAddressController>();
  UserService::sharedInstance().getAllAddress(
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showReply(reply);
      },
      [weak](const std::string& error) {
        AlertTool::dismissHUD();
        if (weak.lock()) AlertTool::showMessage(error);
      });
}

void UserAddressController::showReply(const ResponseModel& reply) {
  AlertTool::dismissHUD();
  if (reply.code() != 0) {
    if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(reply.message().value_or(""));
    return;
  }
  addresses_ = reply.models<AddressModel>();
  if (tableView) tableView->reloadData();
}

int64_t UserAddressController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(addresses_.size());
}

ui::TableViewCellRef UserAddressController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle);
  if (path.row < 0 || static_cast<size_t>(path.row) >= addresses_.size()) return cell;
  const AddressModel& address = *addresses_[static_cast<size_t>(path.row)];
  cell->textLabel().setText(address.name.value_or("") + "   " + address.mobile.value_or("") +
                            (address.is_default ? "   默认" : ""));
  cell->detailTextLabel().setText(address.address.value_or(""));
  return cell;
}

void UserAddressController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || static_cast<size_t>(path.row) >= addresses_.size()) return;
  auto* d = delegate();
  if (!d) return;
  d->onDidTouchCellItem(addresses_[static_cast<size_t>(path.row)]);
  backBtnPre(nullptr);
}
