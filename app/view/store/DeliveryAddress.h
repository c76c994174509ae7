#pragma once

#include "platform/foundation/Json.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class TextField;
class View;
}  // namespace ui

class AddressModel;
class BaseViewController;
class UserAddressDelegate;

// The delivery address of the store's order forms (the exchange and the prize claim): the user's
// default address, and the address list to choose another from.
namespace delivery_address {

// Fills the form's holder with the view of its way of receiving, following the holder's size: the
// phone view, its field showing the signed-in user's number, for pick-up; else the address view.
void showWay(bool pickUp, ui::View* holder, const std::shared_ptr<ui::View>& phoneView, ui::TextField* phoneField,
             const std::shared_ptr<ui::View>& addressView);

// The receiver of an order: `mobile` the typed phone number and `uoid` "0" for pick-up; for
// delivery the address's `mobile` and its `id` (empty without an address).
void addReceiver(Json& params, bool pickUp, const std::string& phone, const AddressModel* address);

// Asks for the user's addresses behind a progress HUD and hands every default address to `show`
// in turn, so the last default is the one the form keeps. A refusal is shown unless the session was
// taken over elsewhere; a failure shows its text. Nothing happens once the form has gone.
void loadDefault(const std::shared_ptr<BaseViewController>& form,
                 std::function<void(const std::shared_ptr<AddressModel>&)> show);

// Pushes the address list on the form's navigation controller; a tapped address goes to `delegate`.
void choose(BaseViewController& form, UserAddressDelegate* delegate);

}  // namespace delivery_address
