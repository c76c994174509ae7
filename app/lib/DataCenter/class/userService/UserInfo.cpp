/*
 * Turns a server dictionary into a UserInfo: the table pairs keys with members for the generic
 * mapping, and the account list is read separately afterwards. UserService also builds the user
 * from its stored record this way, so a key renamed here no longer matches records already saved.
 */
#include "lib/DataCenter/class/userService/UserInfo.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

// The table is a function-local static, built at the first call and shared by later ones. A new
// plain field needs a row here as well as a member, or the mapping passes it by; `mymoney` has no
// row because its elements are models of their own.
const ModelFields<UserInfo>& UserInfo::fields() {
  using M = UserInfo;
  static const ModelFields<M> table("UserInfo", {
                                                    {"userid", &M::userid},
                                                    {"phpssouid", &M::phpssouid},
                                                    {"regdate", &M::regdate},
                                                    {"email_checked", &M::email_checked},
                                                    {"openid", &M::openid},
                                                    {"referral", &M::referral},
                                                    {"nickname", &M::nickname},
                                                    {"realname", &M::realname},
                                                    {"lastip", &M::lastip},
                                                    {"regip", &M::regip},
                                                    {"encrypt", &M::encrypt},
                                                    {"auth", &M::auth},
                                                    {"email", &M::email},
                                                    {"mobile", &M::mobile},
                                                    {"lastdate", &M::lastdate},
                                                    {"stats", &M::stats},
                                                    {"avatar", &M::avatar},
                                                    {"password", &M::password},
                                                    {"mobile_checked", &M::mobile_checked},
                                                    {"username_change_times", &M::username_change_times},
                                                    {"username", &M::username},
                                                    {"avatars", &M::avatars},
                                                    {"address", &M::address},
                                                });
  return table;
}
template class ModelFields<UserInfo>;

void UserInfo::initWithDictionary(const Json& dictionary) {
  BaseModel::initWithDictionary(dictionary);
  // An element of "mymoney" that is not a dictionary is skipped: it holds no account.
  mymoney.clear();
  // A missing key, a value that is not a list and a dictionary that is not an object leave the
  // vector empty, as cleared above. Filling the same object twice therefore replaces the accounts
  // instead of adding to them.
  if (dictionary.is_object())
    if (auto it = dictionary.find("mymoney"); it != dictionary.end() && it->is_array())
      mymoney = modelsFromArray<MymoneyModel>(*it);
}
