/*
 * Maps a prize from JSON and answers whether it has been collected. One flat table serves the
 * store item, exchange and won-item parts together, so a prize from either list goes through the
 * same keys, and the parts a list does not send simply have nothing to map.
 */
#include "lib/DataCenter/models/store/PrizeModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "platform/foundation/Text.h"

// The test for a value comes first because an unset optional must not be dereferenced; such a
// prize counts as not collected. The flag is parsed and compared as a number, unlike isExpired(),
// which wants the exact text "1".
bool PrizeModel::isCollected() const { return fre_ifget && foundation::integerValue(*fre_ifget) == 1; }

const ModelFields<PrizeModel>& PrizeModel::fields() {
  using M = PrizeModel;
  // The three ids `fa_id`, `fre_id` and `frig_id` have the same type, so a key paired with the
  // wrong member would still compile and quietly swap them. `frig_time` is the one integer in the
  // table and starts at 0, so it cannot tell a missing time from a zero one.
  static const ModelFields<M> table("PrizeModel", {
                                                      {"fre_id", &M::fre_id},
                                                      {"frig_way_info", &M::frig_way_info},
                                                      {"fre_return_code", &M::fre_return_code},
                                                      {"fre_ifget", &M::fre_ifget},
                                                      {"fa_title", &M::fa_title},
                                                      {"frig_ifget_info", &M::frig_ifget_info},
                                                      {"fa_id", &M::fa_id},
                                                      {"request_time", &M::request_time},
                                                      {"fa_pic_small", &M::fa_pic_small},
                                                      {"frig_time", &M::frig_time},
                                                      {"fa_exchange_end_time", &M::fa_exchange_end_time},
                                                      {"status", &M::status},
                                                      {"REMOTE_ADDR", &M::REMOTE_ADDR},
                                                      {"frig_end_info", &M::frig_end_info},
                                                      {"frig_end_mark", &M::frig_end_mark},
                                                      {"HTTP_X_FORWARDED_FOR", &M::HTTP_X_FORWARDED_FOR},
                                                      {"fa_exchange_days", &M::fa_exchange_days},
                                                      {"fc_id", &M::fc_id},
                                                      {"frig_id", &M::frig_id},
                                                      {"fa_way", &M::fa_way},
                                                      {"frig_way", &M::frig_way},
                                                      {"fu_uid", &M::fu_uid},
                                                  });
  return table;
}
template class ModelFields<PrizeModel>;
