/*
 * Maps a block's two texts through the field table, then builds its menu models from the same
 * dictionary.
 */
#include "lib/DataCenter/BlockModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<BlockModel>& BlockModel::fields() {
  using M = BlockModel;
  static const ModelFields<M> table("BlockModel", {{"block_id", &M::block_id}, {"name", &M::name}});
  return table;
}
template class ModelFields<BlockModel>;

void BlockModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // Emptied first, so refilling without "menus" keeps no earlier entries.
  menus.clear();
  if (dictionary.is_object())
    if (auto it = dictionary.find("menus"); it != dictionary.end()) menus = modelsFromArray<MenuModel>(*it);
}
