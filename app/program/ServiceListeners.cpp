#include "program/ServiceListeners.h"

#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "program/JumpService.h"
#include "service/AudioService.h"
#include "view/common/AlertTool.h"
#include "view/common/PushedOffAlert.h"
#include "view/common/VersionCheckAlertPrompt.h"
#include "view/media/AudioTopGlobalView.h"

#include "program/AppDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"

namespace {

// The owner of the listeners' observations, so uninstall() removes them all.
const int kStoreListener = 0;

}  // namespace

void ServiceListeners::install() {
  JumpDispatcher::install([]() -> JumpDispatcher& { return JumpService::sharedInstance(); });
  UserNotice::setPresenter([](const std::string& text) { AlertTool::showMessage(text); });
  PushHandleService::sharedInstance().setJumpHandler(
      [](const PushJump& jump) { JumpService::sharedInstance().pushDirect(jump); });
  PushHandleService::sharedInstance().setBadgeSetter(
      [](int64_t number) { ui::Application::sharedApplication().setApplicationIconBadgeNumber(number); });
  SingleUserService::sharedInstance().setDelegate(std::make_shared<PushedOffAlert>());
  VersionCheckService::setPromptFactory(&VersionCheckAlertPrompt::create);
  AudioService::sharedInstance().setStripFactory(&AudioTopGlobalView::makeStrip);
  // A save of the application's store that fails while the program runs is said once, with the
  // sentence of a store that could not be used at start; what it held stays in memory and reaches
  // the file with the next save that works. Said after the saver's own work has finished.
  foundation::NotificationCenter::defaultCenter().removeObserver(&kStoreListener);
  foundation::NotificationCenter::defaultCenter().addObserver(
      store::kSaveFailedNotification,
      [](const foundation::Notification& note) {
        if (note.sender != &store::ObjectStore::defaultStore()) return;
        foundation::RunLoop::main().post([] { UserNotice::message(AppDelegate::kStoreUnavailableText); });
      },
      &kStoreListener);
}

void ServiceListeners::uninstall() {
  JumpDispatcher::install(nullptr);
  UserNotice::setPresenter(nullptr);
  PushHandleService::sharedInstance().setJumpHandler(nullptr);
  PushHandleService::sharedInstance().setBadgeSetter(nullptr);
  SingleUserService::sharedInstance().setDelegate(nullptr);
  VersionCheckService::setPromptFactory(nullptr);
  AudioService::sharedInstance().setStripFactory(nullptr);
  foundation::NotificationCenter::defaultCenter().removeObserver(&kStoreListener);
}
