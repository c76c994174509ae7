/*
 * Replaces both parsed models on each call; a non-object rssDic leaves rssModel_ null.
 */
#include "lib/DataCenter/MenuService.h"

void MenuService::parseDicToModel(const Json& blocks, const Json& rssDic) {
  blocks_ = modelsFromArray<BlockModel>(blocks);
  rssModel_ = rssDic.is_object() ? BaseModel::make<RssModel>(rssDic) : nullptr;
}
