/*
 * Holds the steps that order forms share for choosing who receives an order. showWay swaps in the
 * view for pick-up or delivery, loadDefault and choose supply an address, and addReceiver writes
 * the outcome into the request parameters. The functions keep no state of their own: the form
 * holds the chosen address and passes it back in.
 */
#include "view/store/DeliveryAddress.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "view/common/AlertTool.h"
#include "view/common/BaseViewController.h"
#include "view/common/ScreenFactory.h"
#include "view/user/UserAddressController.h"

#include "lib/DataCenter/class/userService/UserInfo.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"

namespace delivery_address {

void showWay(bool pickUp, ui::View* holder, const std::shared_ptr<ui::View>& phoneView, ui::TextField* phoneField,
             const std::shared_ptr<ui::View>& addressView) {
  const std::shared_ptr<ui::View>& shown = pickUp ? phoneView : addressView;
  // The view for the other way is not removed here; the chosen one is added to the holder and
  // sized to fill it.
  if (shown && holder) {
    holder->addSubview(shown);
    shown->setFrame(holder->bounds());
    shown->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  }
  // Each switch to pick-up refills the field from the user info, replacing anything typed before.
  // Without user info the field is emptied.
  if (!pickUp || !phoneField) return;
  auto info = UserService::sharedInstance().userInfo();
  phoneField->setText(info ? info->mobile.value_or("") : std::string());
}

void addReceiver(Json& params, bool pickUp, const std::string& phone, const AddressModel* address) {
  if (pickUp) {
    params["mobile"] = phone;
    params["uoid"] = "0";
  } else {
    // Both keys are written in either branch, so calling this again after a change of way leaves
    // no value of the earlier way in params.
    params["mobile"] = address ? address->mobile.value_or("") : std::string();
    params["uoid"] = address ? address->id.value_or("") : std::string();
  }
}

void loadDefault(const std::shared_ptr<BaseViewController>& form,
                 std::function<void(const std::shared_ptr<AddressModel>&)> show) {
  if (!form) return;
  form->showHUD("");
  // The callbacks hold the form weakly, so a pending request does not keep a closed form alive.
  std::weak_ptr<BaseViewController> weak = form;
  UserService::sharedInstance().getAllAddress(
      [weak, show = std::move(show)](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        // The HUD goes before the code is looked at, so a refusal does not leave it on screen.
        self->dismissHUD();
        if (reply.code() != 0) {
          if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(reply.refusalText());
          return;
        }
        // There is no break: if the second and third of three addresses are defaults, show runs
        // twice and the third comes last. With no default it is not called at all.
        for (const auto& address : reply.models<AddressModel>())
          if (address->is_default) show(address);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        AlertTool::showMessage(error);
        self->dismissHUD();
      });
}

void choose(BaseViewController& form, UserAddressDelegate* delegate) {
  auto list = screenFromInterfaceFile<UserAddressController>();
  auto* nav = form.navigationController();
  // Without a navigation controller the form has nowhere to push the list, so the call does
  // nothing.
  if (!list || !nav) return;
  list->setDelegate(delegate);
  nav->pushViewController(list, true);
}

}  // namespace delivery_address
