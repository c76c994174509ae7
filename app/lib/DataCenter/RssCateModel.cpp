/*
 * Maps one channel record: the plain fields are listed in a key table, while the nested type_data
 * object becomes a model of its own.
 */
#include "lib/DataCenter/RssCateModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<RssCateModel>& RssCateModel::fields() {
  using M = RssCateModel;
  static const ModelFields<M> table("RssCateModel", {{"rss_id", &M::rss_id},
                                                     {"fixed", &M::fixed},
                                                     {"cate_id", &M::cate_id},
                                                     {"isdefault", &M::isdefault},
                                                     {"name", &M::name},
                                                     {"sort", &M::sort}});
  return table;
}
template class ModelFields<RssCateModel>;

void RssCateModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // Cleared before the checks, so a model filled a second time does not keep its old type_data
  // when the new dictionary has none or holds something other than an object.
  type_data.reset();
  if (!dictionary.is_object()) return;
  if (auto it = dictionary.find("type_data"); it != dictionary.end() && it->is_object())
    type_data = make<TypeDataModel>(*it);
}
