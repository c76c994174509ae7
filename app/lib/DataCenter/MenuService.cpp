#include "lib/DataCenter/MenuService.h"

#include "platform/foundation/ServiceHost.h"

MenuService& MenuService::sharedInstance() {
  return foundation::ServiceHost::current().service<MenuService>(
      [] { return std::unique_ptr<MenuService>(new MenuService()); });
}

void MenuService::parseDicToModel(const Json& blocks, const Json& rssDic) {
  blocks_ = modelsFromArray<BlockModel>(blocks);
  rssModel_ = rssDic.is_object() ? BaseModel::make<RssModel>(rssDic) : nullptr;
}
