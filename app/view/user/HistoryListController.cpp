#include "view/user/HistoryListController.h"

#include "view/common/ScreenRegistration.h"

#include "platform/ui/Nib.h"

namespace {

const ui::Nib::Registrar kHistoryListRegistrar(HistoryListController::kInterfaceFile,
                                               user_content_list::buildInterface);

const bool kHistoryListRegistered = registerScreen<HistoryListController>();

}  // namespace

HistoryListController::HistoryListController()
    : UserContentListController(Kind{kInterfaceFile, kTitle, kAction, false, true, true, kDeletedText}) {}
