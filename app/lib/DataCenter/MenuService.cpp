#include "lib/DataCenter/MenuService.h"

MenuService& MenuService::sharedInstance() {
  static MenuService* instance = new MenuService();
  return *instance;
}

void MenuService::parseDicToModel(const Json& blocks, const Json& rssDic) {
  blocks_ = modelsFromArray<BlockModel>(blocks);
  rssModel_ = rssDic.is_object() ? BaseModel::make<RssModel>(rssDic) : nullptr;
}
