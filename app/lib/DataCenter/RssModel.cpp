/*
 * Fills the top level of the catalogue: lastadd is listed in the key table, and lists becomes the
 * group models.
 */
#include "lib/DataCenter/RssModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<RssModel>& RssModel::fields() {
  using M = RssModel;
  static const ModelFields<M> table("RssModel", {{"lastadd", &M::lastadd}});
  return table;
}
template class ModelFields<RssModel>;

void RssModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // Emptied first, so a dictionary without lists leaves no groups from an earlier fill.
  lists.clear();
  if (dictionary.is_object())
    if (auto it = dictionary.find("lists"); it != dictionary.end()) lists = modelsFromArray<RssListModel>(*it);
}
