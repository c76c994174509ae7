/*
 * Supplies the table that pairs the key names of a currency account with the members that hold
 * their values.
 */
#include "view/store/MymoneyModel.h"

const ModelFields<MymoneyModel>& MymoneyModel::fields() {
  using M = MymoneyModel;
  // Built on the first call and shared by later ones; C++ guarantees that a function-local static
  // is initialised once even when threads race. A new member needs its own row here to be part of
  // the table. The members listed share one type, so a key paired with the wrong member would
  // still compile.
  static const ModelFields<M> table("MymoneyModel", {
                                                        {"fum_id", &M::fum_id},
                                                        {"fu_uid", &M::fu_uid},
                                                        {"fc_id", &M::fc_id},
                                                        {"fum_gold", &M::fum_gold},
                                                        {"fum_gold_total", &M::fum_gold_total},
                                                        {"fum_gold_this_week", &M::fum_gold_this_week},
                                                        {"fum_gold_last_week", &M::fum_gold_last_week},
                                                        {"fum_gold_this_month", &M::fum_gold_this_month},
                                                        {"fum_gold_last_month", &M::fum_gold_last_month},
                                                        {"fum_count_time_week", &M::fum_count_time_week},
                                                        {"fum_count_time_month", &M::fum_count_time_month},
                                                        {"fum_exchange_times", &M::fum_exchange_times},
                                                        {"fum_create_time", &M::fum_create_time},
                                                    });
  return table;
}
