/*
 * Ties the alt and url keys to their members through a table built on the first call.
 */
#include "lib/DataCenter/MUImageModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<MUImageModel>& MUImageModel::fields() {
  using M = MUImageModel;
  static const ModelFields<M> table("MUImageModel", {{"alt", &M::alt}, {"url", &M::url}});
  return table;
}
template class ModelFields<MUImageModel>;
