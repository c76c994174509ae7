/*
 * Builds a channel either from JSON, through the key table, or from a short preset string whose
 * parts are assigned by position. Both ways fill the same text fields, so isRadio works alike on
 * either and parses `fc_type` at each call.
 */
#include "lib/DataCenter/models/store/GameChannelModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "platform/foundation/Text.h"

const ModelFields<GameChannelModel>& GameChannelModel::fields() {
  using M = GameChannelModel;
  static const ModelFields<M> table("GameChannelModel", {
                                                            {"fc_cmsid", &M::fc_cmsid},
                                                            {"fc_name", &M::fc_name},
                                                            {"fc_icon", &M::fc_icon},
                                                            {"fc_id", &M::fc_id},
                                                            {"fc_stat", &M::fc_stat},
                                                            {"fc_short", &M::fc_short},
                                                            {"fc_type", &M::fc_type},
                                                            {"fc_bgimage", &M::fc_bgimage},
                                                            {"fc_games", &M::fc_games},
                                                        });
  return table;
}
template class ModelFields<GameChannelModel>;

std::shared_ptr<GameChannelModel> GameChannelModel::fromPreset(const std::string& preset) {
  // Starting from a null JSON value gives a channel with nothing mapped, so only the parts
  // assigned below are filled in.
  auto channel = BaseModel::make<GameChannelModel>(Json());
  const auto parts = foundation::split(preset, ";;");
  // The position in this array is the preset format, and it differs from the order of the key
  // table. "7;;one;;Channel One;;1" sets `fc_id` to "7", `fc_short` to "one", `fc_name` to
  // "Channel One" and `fc_type` to "1", which makes it a radio channel.
  model_mapping::Text GameChannelModel::*order[] = {&GameChannelModel::fc_id, &GameChannelModel::fc_short,
                                                    &GameChannelModel::fc_name, &GameChannelModel::fc_type};
  for (size_t i = 0; i < parts.size() && i < std::size(order); ++i) (*channel).*order[i] = parts[i];
  return channel;
}

bool GameChannelModel::isRadio() const { return foundation::integerValue(fc_type.value_or("")) != 0; }
