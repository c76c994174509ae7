/*
 * Binds four dictionary keys to the text members of the same names, through a table built on first
 * use.
 */
#include "lib/DataCenter/ItvOtherModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<ItvOtherModel>& ItvOtherModel::fields() {
  using M = ItvOtherModel;
  static const ModelFields<M> table(
      "ItvOtherModel", {{"type", &M::type}, {"title", &M::title}, {"icon", &M::icon}, {"value", &M::value}});
  return table;
}
template class ModelFields<ItvOtherModel>;
