#pragma once

#include <functional>
#include <memory>

class AddressModel;
class BaseViewController;
class UserAddressDelegate;

// The delivery address of the store's order forms (the exchange and the prize claim): the user's
// default address, and the address list to choose another from.
namespace delivery_address {

// Asks for the user's addresses behind a progress HUD and hands every default address to `show`
// in turn, so the last default is the one the form keeps. A refusal is shown unless the session was
// taken over elsewhere; a failure shows its text. Nothing happens once the form has gone.
void loadDefault(const std::shared_ptr<BaseViewController>& form,
                 std::function<void(const std::shared_ptr<AddressModel>&)> show);

// Pushes the address list on the form's navigation controller; a tapped address goes to `delegate`.
void choose(BaseViewController& form, UserAddressDelegate* delegate);

}  // namespace delivery_address
