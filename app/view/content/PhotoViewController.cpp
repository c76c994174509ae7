#include "view/content/PhotoViewController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(PhotoViewController::kInterfaceFile,
                              [] { return std::make_shared<PhotoViewController>(); });
  return true;
}();

}  // namespace

PhotoViewController::PhotoViewController() : StandInController(kInterfaceFile, "图集") {}

PhotoViewController::~PhotoViewController() = default;

void PhotoViewController::setCatid(const std::string& value) {
  catid_ = value;
  recordInput("catid", value);
}

void PhotoViewController::setContentid(const std::string& value) {
  contentid_ = value;
  recordInput("contentid", value);
}

void PhotoViewController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}

void PhotoViewController::setIsRelation(bool value) {
  isRelation_ = value;
  recordInput("isRelation", value);
}

void PhotoViewController::setIsGuess(bool value) {
  isGuess_ = value;
  recordInput("isGuess", value);
}
