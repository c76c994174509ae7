#include "view/user/FavListController.h"

#include "view/common/ScreenRegistration.h"

#include "platform/ui/Nib.h"

namespace {

const ui::Nib::Registrar kFavListRegistrar(FavListController::kInterfaceFile, user_content_list::buildInterface);

const bool kFavListRegistered = registerScreen<FavListController>();

}  // namespace

FavListController::FavListController()
    : UserContentListController(Kind{kInterfaceFile, kTitle, kAction, true, false, false, kDeletedText}) {}
