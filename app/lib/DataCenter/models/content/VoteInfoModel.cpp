/*
 * Ties ten reply keys of a poll summary to the members that receive them, in one table built on
 * the first call of fields() and shared by all later ones.
 */
#include "lib/DataCenter/models/content/VoteInfoModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<VoteInfoModel>& VoteInfoModel::fields() {
  using M = VoteInfoModel;
  // Only fromdate and todate are 64-bit integers, starting at 0; the other entries are texts.
  // Changing a member's type in the header changes which conversion its entry needs, though the
  // line here stays the same.
  static const ModelFields<M> table("VoteInfoModel", {
                                                         {"subjectid", &M::subjectid},
                                                         {"siteid", &M::siteid},
                                                         {"subject", &M::subject},
                                                         {"enabled", &M::enabled},
                                                         {"allowguest", &M::allowguest},
                                                         {"addtime", &M::addtime},
                                                         {"mob_url", &M::mob_url},
                                                         {"description", &M::description},
                                                         {"fromdate", &M::fromdate},
                                                         {"todate", &M::todate},
                                                     });
  return table;
}
template class ModelFields<VoteInfoModel>;
