/*
 * Fills a channel group: its two texts are listed in the key table, its channels come from the
 * lists array.
 */
#include "lib/DataCenter/RssListModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<RssListModel>& RssListModel::fields() {
  using M = RssListModel;
  static const ModelFields<M> table("RssListModel", {{"cate_id", &M::cate_id}, {"name", &M::name}});
  return table;
}
template class ModelFields<RssListModel>;

void RssListModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // Emptied first, so a refill without lists leaves no old channels.
  lists.clear();
  if (dictionary.is_object())
    if (auto it = dictionary.find("lists"); it != dictionary.end()) lists = modelsFromArray<RssCateModel>(*it);
}
