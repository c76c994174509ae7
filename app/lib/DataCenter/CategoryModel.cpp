/*
 * Fills a category in two steps: the field table sets the flat fields, then initWithDictionary
 * builds three lists of nested models from the same dictionary. Each list is optional, so a list
 * that came empty can be told from one that did not come.
 */
#include "lib/DataCenter/CategoryModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<CategoryModel>& CategoryModel::fields() {
  using M = CategoryModel;
  static const ModelFields<M> table("CategoryModel", {
                                                         {"catid", &M::catid},
                                                         {"image", &M::image},
                                                         {"catname", &M::catname},
                                                         {"description", &M::description},
                                                         {"full_path", &M::full_path},
                                                         {"child", &M::child},
                                                         {"isGuess", &M::isGuess},
                                                     });
  return table;
}
template class ModelFields<CategoryModel>;

void CategoryModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // Reset before the object check, so no list survives from an earlier filling, even when the new
  // value is not an object.
  itv_setting.reset();
  itv_other.reset();
  lists.reset();
  if (!dictionary.is_object()) return;
  // Elements that are not dictionaries are skipped: they describe nothing.
  if (auto it = dictionary.find("itv_setting"); it != dictionary.end() && it->is_array())
    itv_setting = modelsFromArray<ItvSettingModel>(*it);
  // An empty array, or one such as [1] without dictionaries, still gives a present list with no
  // elements.
  if (auto it = dictionary.find("itv_other"); it != dictionary.end() && it->is_array())
    itv_other = modelsFromArray<ItvOtherModel>(*it);
  if (auto it = dictionary.find("lists"); it != dictionary.end() && it->is_array())
    lists = modelsFromArray<ContentModel>(*it);
}
