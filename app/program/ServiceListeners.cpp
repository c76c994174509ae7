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

void ServiceListeners::install() {
  JumpDispatcher::install(&JumpService::sharedInstance());
  UserNotice::setPresenter([](const std::string& text) { AlertTool::showMessage(text); });
  PushHandleService::sharedInstance().setJumpHandler(
      [](const PushJump& jump) { JumpService::sharedInstance().pushDirect(jump); });
  SingleUserService::sharedInstance().setDelegate(std::make_shared<PushedOffAlert>());
  VersionCheckService::setPromptFactory(&VersionCheckAlertPrompt::create);
  AudioService::sharedInstance().setStripFactory(&AudioTopGlobalView::makeStrip);
}

void ServiceListeners::uninstall() {
  JumpDispatcher::install(nullptr);
  UserNotice::setPresenter(nullptr);
  PushHandleService::sharedInstance().setJumpHandler(nullptr);
  SingleUserService::sharedInstance().setDelegate(nullptr);
  VersionCheckService::setPromptFactory(nullptr);
  AudioService::sharedInstance().setStripFactory(nullptr);
}
