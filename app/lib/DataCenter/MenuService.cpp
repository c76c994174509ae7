#include "lib/DataCenter/MenuService.h"

#include "lib/DataCenter/DataServices.h"

MenuService& MenuService::sharedInstance() { return DataServices::current().menu(); }

void MenuService::parseDicToModel(const Json& blocks, const Json& rssDic) {
  blocks_ = modelsFromArray<BlockModel>(blocks);
  rssModel_ = rssDic.is_object() ? BaseModel::make<RssModel>(rssDic) : nullptr;
}
