#include "view/common/WebController.h"

#include "lib/DataCenter/ContentModel.h"
#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(WebController::kInterfaceFile, [] { return std::make_shared<WebController>(); });
  return true;
}();

}  // namespace

WebController::WebController() : StandInController(kInterfaceFile, "") {}

WebController::~WebController() = default;

void WebController::setUrl(const std::string& value) {
  url_ = value;
  recordInput("url", value);
}

void WebController::setTitStr(const std::string& value) {
  titStr_ = value;
  recordInput("titStr", value);
  setTitle(value);
}

void WebController::setContentModel(const std::shared_ptr<ContentModel>& value) {
  contentModel_ = value;
  recordInput("contentModel", describe(value));
}
