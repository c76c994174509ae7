/*
 * Maps an event room's JSON onto its members through one static table, built on the first call of
 * fields() and shared by all rooms afterwards.
 */
#include "lib/DataCenter/models/store/GameRoomInfo.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<GameRoomInfo>& GameRoomInfo::fields() {
  using M = GameRoomInfo;
  // Flags and costs are held as text, so `fc_isauth` has to be compared with "1" and `fc_ispay`
  // parsed before any arithmetic. `fc_games`, `sound_start` and `sound_end` are plain Json
  // members, so whoever reads them must check what kind of value they hold.
  static const ModelFields<M> table("GameRoomInfo", {
                                                        {"sound_now", &M::sound_now},
                                                        {"fc_name", &M::fc_name},
                                                        {"fc_icon", &M::fc_icon},
                                                        {"fc_ispassword", &M::fc_ispassword},
                                                        {"fc_info", &M::fc_info},
                                                        {"fc_id", &M::fc_id},
                                                        {"fc_isauth", &M::fc_isauth},
                                                        {"fc_ispay", &M::fc_ispay},
                                                        {"fc_short", &M::fc_short},
                                                        {"fc_type", &M::fc_type},
                                                        {"fc_bgimage", &M::fc_bgimage},
                                                        {"fc_games", &M::fc_games},
                                                        {"sound_start", &M::sound_start},
                                                        {"sound_end", &M::sound_end},
                                                    });
  return table;
}
template class ModelFields<GameRoomInfo>;
