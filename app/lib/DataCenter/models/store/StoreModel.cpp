/*
 * Maps a points store item from JSON, key by key, onto optional text members. The work is done by
 * the shared mapping in the base class; what is specific to an item is the table, which is built
 * once and then only read.
 */
#include "lib/DataCenter/models/store/StoreModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<StoreModel>& StoreModel::fields() {
  using M = StoreModel;
  // A new field needs both a member in the class and a row here, since a member without a row is
  // not filled by the mapping. Every member has the same type, so the compiler cannot catch a
  // mixed-up pair; take care with near twins such as `fa_id` and `fat_id`, or `fa_exchange` and
  // `fa_exchange_text`. Amounts such as `fa_gold` must be parsed before they are compared: as
  // text, "100" sorts before "20".
  static const ModelFields<M> table("StoreModel", {
                                                      {"fa_money", &M::fa_money},
                                                      {"fa_order", &M::fa_order},
                                                      {"fa_id", &M::fa_id},
                                                      {"fa_exchange", &M::fa_exchange},
                                                      {"fa_way_text", &M::fa_way_text},
                                                      {"fa_pics", &M::fa_pics},
                                                      {"fa_tuijian", &M::fa_tuijian},
                                                      {"fa_gameget", &M::fa_gameget},
                                                      {"fa_store_text", &M::fa_store_text},
                                                      {"fa_title", &M::fa_title},
                                                      {"fa_number", &M::fa_number},
                                                      {"fa_title_short", &M::fa_title_short},
                                                      {"fat_id", &M::fat_id},
                                                      {"fa_exchange_text", &M::fa_exchange_text},
                                                      {"fa_type", &M::fa_type},
                                                      {"fc_id", &M::fc_id},
                                                      {"fa_way", &M::fa_way},
                                                      {"fa_info", &M::fa_info},
                                                      {"fa_store", &M::fa_store},
                                                      {"fa_gold", &M::fa_gold},
                                                      {"fa_discount", &M::fa_discount},
                                                      {"fa_pic_small", &M::fa_pic_small},
                                                      {"fa_end_time", &M::fa_end_time},
                                                      {"fa_exchange_end_time", &M::fa_exchange_end_time},
                                                      {"fa_hide", &M::fa_hide},
                                                  });
  // The table is a function-local static, so the reference stays valid after the call and
  // concurrent first calls still build it only once.
  return table;
}
template class ModelFields<StoreModel>;
