#include "lib/DataCenter/class/userService/SingleUserService.h"

SingleUserService& SingleUserService::sharedInstance() {
  static SingleUserService* instance = new SingleUserService();
  return *instance;
}

void SingleUserService::handPushedOff() {
  if (handler_) handler_();
}
