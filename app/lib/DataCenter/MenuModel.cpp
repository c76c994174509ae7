/*
 * Fills a menu entry in two steps. The field table covers the values that map directly to a
 * member, and initWithDictionary then builds children and type_data, which need models of their
 * own and so are not in the table. Children are MenuModel objects too, so one call builds the
 * nested menu.
 */
#include "lib/DataCenter/MenuModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<MenuModel>& MenuModel::fields() {
  using M = MenuModel;
  static const ModelFields<M> table("MenuModel", {
                                                     {"icon_selected", &M::icon_selected},
                                                     {"icon", &M::icon},
                                                     {"menu_id", &M::menu_id},
                                                     {"name", &M::name},
                                                     {"block_id", &M::block_id},
                                                     {"pid", &M::pid},
                                                     {"sub_menu", &M::sub_menu},
                                                     {"type", &M::type},
                                                     {"type_value", &M::type_value},
                                                     {"needauth", &M::needauth},
                                                     {"needlogin", &M::needlogin},
                                                 });
  return table;
}
template class ModelFields<MenuModel>;

void MenuModel::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // Cleared before the checks below, so that refilling a model with a dictionary lacking these
  // keys leaves nothing from the previous one.
  children.clear();
  type_data.reset();
  if (!dictionary.is_object()) return;
  if (auto it = dictionary.find("children"); it != dictionary.end() && it->is_array())
    children = modelsFromArray<MenuModel>(*it);
  if (auto it = dictionary.find("type_data"); it != dictionary.end() && it->is_object())
    type_data = make<TypeDataModel>(*it);
}
