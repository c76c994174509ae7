#include "program/AppServices.h"

#include "program/JumpService.h"

#include <memory>

AppServices::AppServices() = default;

AppServices::AppServices(StandIn standIn) : ScreenServices(standIn) {}

AppServices::~AppServices() {
  hooks.end();
  endServicesFrom(first_);
}

JumpService& AppServices::jump() {
  return jump_.get([] { return std::unique_ptr<JumpService>(new JumpService()); });
}
