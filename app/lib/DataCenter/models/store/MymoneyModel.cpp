/*
 * Maps one currency account from JSON and finds the account to show for the signed-in user. The
 * lookup goes through the user service to the user's record and takes an account from there, so
 * nothing is fetched or stored by this class itself.
 */
#include "lib/DataCenter/models/store/MymoneyModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/class/userService/UserService.h"

const ModelFields<MymoneyModel>& MymoneyModel::fields() {
  using M = MymoneyModel;
  // Balances and counters are all optional texts here. They need parsing before they are compared
  // or added, and an unset one is not the same as "0".
  static const ModelFields<M> table("MymoneyModel", {
                                                        {"fum_count_time_month", &M::fum_count_time_month},
                                                        {"fum_gold", &M::fum_gold},
                                                        {"fum_gold_last_week", &M::fum_gold_last_week},
                                                        {"fum_id", &M::fum_id},
                                                        {"fum_gold_last_month", &M::fum_gold_last_month},
                                                        {"fc_id", &M::fc_id},
                                                        {"fum_gold_this_week", &M::fum_gold_this_week},
                                                        {"fum_gold_total", &M::fum_gold_total},
                                                        {"fum_count_time_week", &M::fum_count_time_week},
                                                        {"fum_exchange_times", &M::fum_exchange_times},
                                                        {"fum_create_time", &M::fum_create_time},
                                                        {"fum_gold_this_month", &M::fum_gold_this_month},
                                                        {"fu_uid", &M::fu_uid},
                                                    });
  return table;
}
template class ModelFields<MymoneyModel>;

std::shared_ptr<MymoneyModel> MymoneyModel::current(UserService& users) {
  // The held record, read from the keychain when nothing holds it yet; none without a session.
  auto info = users.userInfo();
  // Both tests are needed before front(): there may be no user at all, or a user with an empty
  // account list, on which front() would be undefined behaviour.
  if (!info || info->mymoney.empty()) return nullptr;
  // Further accounts are not looked at. The caller receives a shared pointer, so the account stays
  // alive after the local `info` is gone.
  return info->mymoney.front();
}
