/*
 * Ties the title and url keys of an episode to its two text members.
 */
#include "lib/DataCenter/models/media/SeriesModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<SeriesModel>& SeriesModel::fields() {
  using M = SeriesModel;
  static const ModelFields<M> table("SeriesModel", {{"title", &M::title}, {"url", &M::url}});
  return table;
}
template class ModelFields<SeriesModel>;
