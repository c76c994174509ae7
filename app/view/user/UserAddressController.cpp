/*
 * Lists the delivery addresses and lets the user add, delete, pick or mark one as the default. The
 * server's list is the one source of truth: deleting, changing the default and the notification
 * from the add form all lead back to fetchAddress, whose reply goes through showAddresses into
 * address_ and then the table. No row is changed locally ahead of that. Replies hold the screen
 * weakly, since they can arrive after it is gone, and they take down the HUD first in either case.
 */
#include "view/user/UserAddressController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/PageTableInterface.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AddAddressController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The name under which a tap on the add button is reported; the button itself shows "+".
constexpr const char* kAddTitle = "添加收货地址";
const ui::Color kNavButtonColor = ui::Color::rgb255(85, 107, 176);

// The empty-list view: the no-content picture with a line of text.
std::shared_ptr<ui::View> makeAddressNotice() {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto notice = std::make_shared<ui::View>(screen);
  notice->setBackgroundColor(ui::Color::white());
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(screen.width() / 2 - 41, 150, 81.5, 81));
  picture->setImage(ui::Image::named("uc_no_content"));
  auto text = std::make_shared<ui::Label>(ui::Rect(0, 245, screen.width(), 20));
  text->setText("暂无收货地址");
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setFont(ui::Font::systemFont(14));
  text->setTextColor(ui::Color::rgb255(153, 153, 153));
  notice->addSubview(picture);
  notice->addSubview(text);
  return notice;
}

// The interface file: a page-sized table and the empty-list view.
ui::Nib::Objects buildAddressList(ui::Responder* owner) {
  auto objects = pageTableInterfaceOn<UserAddressController>(owner, ui::Color::rgb255(240, 240, 240));
  // The view is only handed over here; showAddresses puts it on the screen when a list turns out
  // to be empty and takes it off again later.
  if (auto* list = dynamic_cast<UserAddressController*>(owner)) list->noticeView = makeAddressNotice();
  return objects;
}

// Drops the fraction of the clock reading, as the statistics call is given a whole number.
int64_t nowSeconds() { return static_cast<int64_t>(foundation::now()); }

}  // namespace

// The token is still empty when the view was never loaded, since viewDidLoad is what registers the
// observer.
UserAddressController::~UserAddressController() {
  if (addressObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(addressObserver_);
}

void UserAddressController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setupNav();
  address_.clear();
  if (auto table = tableView.lock()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Must come before the first rows are asked for, because tableViewCellForRowAtIndexPath
    // dequeues by this identifier and falls back to a blank plain cell when it gets none.
    table->registerNib(AddressListCell::kInterfaceFile, AddressListCell::kReuseIdentifier);
  }
  fetchAddress();
  // The notification centre keeps the block until the destructor removes it. A strong reference in
  // the block would keep the screen alive, so that destructor would never run.
  std::weak_ptr<UserAddressController> weak = sharedAs<UserAddressController>();
  addressObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
      AddAddressController::kAddressChangeNotification, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->fetchAddress();
      });
}

void UserAddressController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

// Counterpart of viewWillAppear: the bar style set there ends with this screen's time in front.
void UserAddressController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void UserAddressController::setupNav() {
  eidotBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  // The tag is the button's state: kEditTag means that the next tap starts editing, kCancelTag
  // that it ends it. It has to be set before the first tap, as edit() reads it.
  eidotBtn_->setTag(kEditTag);
  eidotBtn_->setTitle(std::string("编辑"), ui::ControlStateNormal);
  eidotBtn_->titleLabel().setFont(ui::Font::systemFont(17));
  eidotBtn_->setTitleColor(kNavButtonColor, ui::ControlStateNormal);
  eidotBtn_->addTarget(this, &UserAddressController::edit, ui::ControlEventTouchUpInside);
  addBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 34, 44));
  addBtn_->setTitle(std::string("+"), ui::ControlStateNormal);
  addBtn_->titleLabel().setFont(ui::Font::systemFont(26));
  addBtn_->setTitleColor(kNavButtonColor, ui::ControlStateNormal);
  addBtn_->addTarget(this, &UserAddressController::addAddress, ui::ControlEventTouchUpInside);
  // The add button sits in the bar so that it stays reachable over the empty-list view.
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::withCustomView(eidotBtn_), ui::BarButtonItem::withCustomView(addBtn_)});
}

void UserAddressController::edit() {
  auto table = tableView.lock();
  if (!table || !eidotBtn_) return;
  // Read before the tag is changed below. The first tap finds 101, turns editing on, shows "取消"
  // and stores 102; the second finds 102 and reverses all of it.
  const bool entering = eidotBtn_->tag() == kEditTag;
  table->setEditing(entering, true);
  eidotBtn_->setTitle(std::string(entering ? "取消" : "编辑"), ui::ControlStateNormal);
  eidotBtn_->setTag(entering ? kCancelTag : kEditTag);
  table->reloadData();
}

// Static, so that reply blocks can call it while holding no more than a weak reference to the
// screen.
void UserAddressController::showRefusal(const ResponseModel& reply) {
  if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(reply.refusalText());
}

void UserAddressController::fetchAddress() {
  AlertTool::showHUD("");
  std::weak_ptr<UserAddressController> weak = sharedAs<UserAddressController>();
  UserService::sharedInstance().getAllAddress(
      [weak](const ResponseModel& reply) {
        AlertTool::dismissHUD();
        if (auto self = weak.lock()) self->showAddresses(reply);
      },
      [weak](const std::string& error) {
        AlertTool::dismissHUD();
        // A failure leaves the rows already shown in place; the message appears only while the
        // screen still exists.
        if (weak.lock()) AlertTool::showMessage(error);
      });
}

void UserAddressController::showAddresses(const ResponseModel& reply) {
  // A refused reload returns before address_ is touched, so the last good list stays visible.
  if (reply.code() != 0) {
    showRefusal(reply);
    return;
  }
  // Has to be replaced before reloadData below, because the table takes its row count and its
  // cells from address_.
  address_ = reply.models<AddressModel>();
  if (noticeView) {
    // Checked on each successful reply, so the notice goes away once a first address has been
    // added and comes back after the last one is deleted.
    if (address_.empty() && view()) {
      noticeView->setFrame(ui::Rect(0, 0, ui::Screen::mainBounds().width(), ui::Screen::mainBounds().height()));
      view()->addSubview(noticeView);
    } else {
      noticeView->removeFromSuperview();
    }
  }
  if (auto table = tableView.lock()) table->reloadData();
}

void UserAddressController::addAddress(ui::Control*) {
  auto form = screenFromInterfaceFile<AddAddressController>();
  if (form && navigationController()) navigationController()->pushViewController(form, true);
  // Reported even when the form could not be opened.
  StatisticsService::sharedInstance().actionBtnClick(kInterfaceFile, kAddTitle, nowSeconds(), Json(kAddTitle));
}

// Called by a row's cell through its delegate. The model passed in is not altered here; the new
// mark comes with the list fetched afterwards.
void UserAddressController::setDefaultAddress(const std::shared_ptr<AddressModel>& address) {
  if (!address) return;
  AlertTool::showHUD("");
  std::weak_ptr<UserAddressController> weak = sharedAs<UserAddressController>();
  // Whatever the answer, the marks are drawn again from the server's list, so a refused or failed
  // change does not leave two addresses marked as the default.
  UserService::sharedInstance().setDefaultAddress(
      address->id.value_or(""),
      [weak](const ResponseModel& reply) {
        AlertTool::dismissHUD();
        auto self = weak.lock();
        if (!self) return;
        if (reply.code() != 0) showRefusal(reply);
        // Runs after a refusal as well as after a success.
        self->fetchAddress();
      },
      [weak](const std::string& error) {
        AlertTool::dismissHUD();
        auto self = weak.lock();
        if (!self) return;
        AlertTool::showMessage(error);
        self->fetchAddress();
      });
}

int64_t UserAddressController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(address_.size());
}

ui::TableViewCellRef UserAddressController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<AddressListCell>(
      table.dequeueReusableCellWithIdentifier(AddressListCell::kReuseIdentifier));
  // Keeps the table supplied with a cell even when the registered one cannot be had.
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  // A row beyond the current list leaves the cell's content as it is instead of reading past the
  // end of address_.
  if (path.row >= 0 && static_cast<size_t>(path.row) < address_.size())
    cell->updateCell(address_[static_cast<size_t>(path.row)]);
  // Set on each pass because cells are reused. The highlight is offered only when a delegate is
  // there to receive the tapped address; without one a tap has no effect.
  cell->setDelegate(this);
  cell->setSelectionStyle(delegate() ? ui::TableViewCellSelectionStyle::Default
                                     : ui::TableViewCellSelectionStyle::None);
  return cell;
}

void UserAddressController::tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& path) {
  // The row comes from the table, so it is checked against the current list before it is used as
  // an index.
  if (style != ui::EditingStyleDelete || path.row < 0 || static_cast<size_t>(path.row) >= address_.size()) return;
  AlertTool::showHUD("");
  std::weak_ptr<UserAddressController> weak = sharedAs<UserAddressController>();
  // The row stays until the server has answered.
  UserService::sharedInstance().deleteAddress(
      address_[static_cast<size_t>(path.row)]->id.value_or(""),
      [weak](const ResponseModel& reply) {
        AlertTool::dismissHUD();
        auto self = weak.lock();
        if (!self) return;
        if (reply.code() != 0) {
          showRefusal(reply);
          // A refused deletion changes nothing on the server, so the list is not fetched again.
          return;
        }
        if (auto table = self->tableView.lock()) table->reloadData();
        self->fetchAddress();
      },
      [weak](const std::string& error) {
        AlertTool::dismissHUD();
        if (weak.lock()) AlertTool::showMessage(error);
      });
}

void UserAddressController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Done before the checks, so the row does not stay highlighted when nothing follows.
  table.deselectRow(path, false);
  if (path.row < 0 || static_cast<size_t>(path.row) >= address_.size()) return;
  auto* d = delegate();
  if (!d) return;
  // The delegate gets the address before the screen goes back, while this list is still in front.
  d->onDidTouchCellItem(address_[static_cast<size_t>(path.row)]);
  backBtnPre(nullptr);
}

TVAPP_INTERFACE_REGISTRATIONS(UserAddressController) {
  // Without this builder the interface file name given by the constructor would have nothing to
  // build the table from.
  ui::Nib::registerBuilder(UserAddressController::kInterfaceFile, buildAddressList);
  // The user centre that opens the list is still to come; until then the shell's `open` does.
  registerScreen<UserAddressController>();
  OpenableScreens::addWithoutInputs<UserAddressController>(UserAddressController::kInterfaceFile,
                                                           "UserAddressController");
}
