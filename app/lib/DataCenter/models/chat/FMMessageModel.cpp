/*
 * Ties the keys of a channel notice to the members of its model and tells voice notices from text
 * ones. The table only pairs names with members; isVoice() works from the message alone and does
 * not look at fm_type.
 */
#include "lib/DataCenter/models/chat/FMMessageModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "platform/foundation/Text.h"

const ModelFields<FMMessageModel>& FMMessageModel::fields() {
  using M = FMMessageModel;
  static const ModelFields<M> table("FMMessageModel", {
                                                          {"fm_id", &M::fm_id},
                                                          {"fm_to_uid", &M::fm_to_uid},
                                                          {"fm_type", &M::fm_type},
                                                          {"fm_message", &M::fm_message},
                                                          {"fm_time", &M::fm_time},
                                                          {"fm_status", &M::fm_status},
                                                      });
  return table;
}
template class ModelFields<FMMessageModel>;

// A missing message counts as empty text, so it is not voice. Only the prefix is tested, so
// "https" passes too.
bool FMMessageModel::isVoice() const { return foundation::startsWith(fm_message.value_or(""), "http"); }
