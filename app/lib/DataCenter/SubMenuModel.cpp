/*
 * Gives the sub-menu record its key table and the mapping code for it; with no nested models to
 * build, it adds no initWithDictionary of its own.
 */
#include "lib/DataCenter/SubMenuModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<SubMenuModel>& SubMenuModel::fields() {
  using M = SubMenuModel;
  static const ModelFields<M> table("SubMenuModel", {{"type_value", &M::type_value},
                                                     {"icon", &M::icon},
                                                     {"name", &M::name},
                                                     {"needauth", &M::needauth},
                                                     {"type", &M::type}});
  return table;
}
template class ModelFields<SubMenuModel>;
