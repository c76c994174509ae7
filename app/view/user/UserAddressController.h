#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"
#include "view/common/BaseViewController.h"
#include "view/user/UserAddressDelegate.h"

#include <memory>
#include <vector>

class AddressModel;
class ResponseModel;

// The signed-in user's delivery addresses, one row each. With a delegate set, a tapped address is
// handed to it and the list goes back one screen.
class UserAddressController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "UserAddressController";
  static constexpr double kRowHeight = 70;

  UserAddressController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void loadData() override;

  UserAddressDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(UserAddressDelegate* value) { delegate_.set(value); }
  const std::vector<std::shared_ptr<AddressModel>>& addresses() const { return addresses_; }

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  std::shared_ptr<ui::TableView> tableView;

 private:
  void showReply(const ResponseModel& reply);

  std::vector<std::shared_ptr<AddressModel>> addresses_;
  ui::DelegateRef<UserAddressDelegate> delegate_;
};
