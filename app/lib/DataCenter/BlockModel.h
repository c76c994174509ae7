/*
 * Holds two optional texts set by the field table and a menu list that initWithDictionary builds
 * separately.
 */
#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/MenuModel.h"

#include <memory>
#include <vector>

// A block of menu entries.
class BlockModel : public BaseModel {
  TV_MODEL_FIELDS(BlockModel)

  void initWithDictionary(const Json& dictionary) override;

  model_mapping::Text block_id, name;
  std::vector<std::shared_ptr<MenuModel>> menus;
};
