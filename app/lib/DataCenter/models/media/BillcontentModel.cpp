/*
 * Ties five reply keys of a schedule programme to their members, in one table built on the first
 * call of fields().
 */
#include "lib/DataCenter/models/media/BillcontentModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<BillcontentModel>& BillcontentModel::fields() {
  using M = BillcontentModel;
  // The two times are numbers that LiveModel compares with the clock and ReplayModel copies; their
  // _str partners are separate texts, not derived from them here.
  static const ModelFields<M> table("BillcontentModel", {
                                                            {"title", &M::title},
                                                            {"start_time", &M::start_time},
                                                            {"end_time", &M::end_time},
                                                            {"start_time_str", &M::start_time_str},
                                                            {"end_time_str", &M::end_time_str},
                                                        });
  return table;
}
template class ModelFields<BillcontentModel>;
