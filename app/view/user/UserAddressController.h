#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"
#include "view/common/BaseViewController.h"
#include "view/common/UserAddressDelegate.h"
#include "view/user/AddressListCell.h"

#include <memory>
#include <vector>

class AddressModel;
class ResponseModel;

// The signed-in user's delivery addresses, one row each, with the default mark, swipe-to-delete and
// the button that adds one. With a delegate set, a tapped address is handed to it and the list goes
// back one screen.
class UserAddressController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public AddressListCellDelegate {
 public:
  static constexpr const char* kInterfaceFile = "UserAddressController";
  static constexpr const char* kTitle = "收货地址";
  static constexpr double kRowHeight = 110;
  static constexpr int64_t kEditTag = 101;
  static constexpr int64_t kCancelTag = 102;

  UserAddressController() : BaseViewController(kInterfaceFile) {}
  ~UserAddressController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setupNav();
  void edit();
  void fetchAddress();
  void addAddress(ui::Control* sender);
  void setDefaultAddress(const std::shared_ptr<AddressModel>& address) override;

  UserAddressDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(UserAddressDelegate* value) { delegate_.set(value); }
  const std::vector<std::shared_ptr<AddressModel>>& address() const { return address_; }
  const std::shared_ptr<ui::Button>& eidotBtn() const { return eidotBtn_; }

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  void tableViewCommitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath& path) override;
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::EditingStyleDelete;
  }
  std::string tableViewTitleForDeleteConfirmationButton(ui::TableView&, const ui::IndexPath&) override {
    return "删除";
  }
  bool tableViewShouldIndentWhileEditing(ui::TableView&, const ui::IndexPath&) override { return false; }

  std::weak_ptr<ui::TableView> tableView;
  // The view shown over the screen while the list is empty.
  std::shared_ptr<ui::View> noticeView;

 private:
  void showAddresses(const ResponseModel& reply);
  // A refusal's message, unless the request layer already told the user the session was taken over.
  static void showRefusal(const ResponseModel& reply);

  std::vector<std::shared_ptr<AddressModel>> address_;
  std::shared_ptr<ui::Button> eidotBtn_, addBtn_;
  ui::DelegateRef<UserAddressDelegate> delegate_;
  foundation::ObserverToken addressObserver_;
};
