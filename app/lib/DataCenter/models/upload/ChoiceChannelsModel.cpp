/*
 * Maps a submission channel from JSON onto optional text members through a single static table.
 */
#include "lib/DataCenter/models/upload/ChoiceChannelsModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<ChoiceChannelsModel>& ChoiceChannelsModel::fields() {
  using M = ChoiceChannelsModel;
  // `quantity` and `sort` are texts like the rest, so ordering channels by `sort` needs a numeric
  // parse first: as text, "10" comes before "9".
  static const ModelFields<M> table("ChoiceChannelsModel", {{"channel_id", &M::channel_id},
                                                            {"name", &M::name},
                                                            {"norvi_category_id", &M::norvi_category_id},
                                                            {"quantity", &M::quantity},
                                                            {"status", &M::status},
                                                            {"sort", &M::sort},
                                                            {"workflow", &M::workflow},
                                                            {"rule", &M::rule}});
  return table;
}
template class ModelFields<ChoiceChannelsModel>;
