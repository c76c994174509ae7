#include "view/user/FavListController.h"

#include "platform/ui/Nib.h"

namespace {

const ui::Nib::Registrar kFavListRegistrar(FavListController::kInterfaceFile, user_content_list::buildInterface);

const bool kFavListRegistered = [] {
  ui::Nib::registerController(FavListController::kInterfaceFile, [] { return std::make_shared<FavListController>(); });
  return true;
}();

}  // namespace

FavListController::FavListController()
    : UserContentListController(Kind{kInterfaceFile, kTitle, kAction, true, false, false, kDeletedText}) {}
