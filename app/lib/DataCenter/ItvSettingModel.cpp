/*
 * Maps the type, title, icon and value keys to their members, using one static table for all
 * instances.
 */
#include "lib/DataCenter/ItvSettingModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<ItvSettingModel>& ItvSettingModel::fields() {
  using M = ItvSettingModel;
  static const ModelFields<M> table(
      "ItvSettingModel", {{"type", &M::type}, {"title", &M::title}, {"icon", &M::icon}, {"value", &M::value}});
  return table;
}
template class ModelFields<ItvSettingModel>;
