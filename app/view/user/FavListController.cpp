/*
 * Configures the shared content list as the favourites screen through a positional Kind, and
 * registers the shared builder under this screen's own name.
 */
#include "view/user/FavListController.h"

#include "view/common/ScreenRegistration.h"

#include "platform/ui/Nib.h"

FavListController::FavListController()
    : UserContentListController(Kind{kInterfaceFile, kTitle, kAction, true, false, false, kDeletedText}) {}

TVAPP_INTERFACE_REGISTRATIONS(FavListController) {
  ui::Nib::registerBuilder(FavListController::kInterfaceFile, user_content_list::buildInterface);
  registerScreen<FavListController>();
}
