/*
 * Reports refused replies in an alert, staying silent for pushed-off codes; sayRefusal first
 * dismisses the HUD, whether the reply succeeded or not.
 */
#include "view/common/PageRefusal.h"

#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "view/common/AlertTool.h"

void showPageRefusal(const ResponseModel& reply) {
  if (!SingleUserService::isPushedOff(reply.code())) AlertTool::showMessage(reply.refusalText());
}

bool sayRefusal(const ResponseModel& reply) {
  AlertTool::dismissHUD();
  if (reply.code() == 0) return false;
  showPageRefusal(reply);
  return true;
}
