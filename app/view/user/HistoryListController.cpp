#include "view/user/HistoryListController.h"

#include "platform/ui/Nib.h"

namespace {

const ui::Nib::Registrar kHistoryListRegistrar(HistoryListController::kInterfaceFile,
                                               user_content_list::buildInterface);

const bool kHistoryListRegistered = [] {
  ui::Nib::registerController(HistoryListController::kInterfaceFile,
                              [] { return std::make_shared<HistoryListController>(); });
  return true;
}();

}  // namespace

HistoryListController::HistoryListController()
    : UserContentListController(Kind{kInterfaceFile, kTitle, kAction, false, true, true, kDeletedText}) {}
