/*
 * Configures the shared content list as the browsing history screen, with all three Kind switches
 * opposite to those of the favourites, and registers its builder.
 */
#include "view/user/HistoryListController.h"

#include "view/common/ScreenRegistration.h"

#include "platform/ui/Nib.h"

HistoryListController::HistoryListController()
    : UserContentListController(Kind{kInterfaceFile, kTitle, kAction, false, true, true, kDeletedText}) {}

TVAPP_INTERFACE_REGISTRATIONS(HistoryListController) {
  ui::Nib::registerBuilder(HistoryListController::kInterfaceFile, user_content_list::buildInterface);
  registerScreen<HistoryListController>();
}
