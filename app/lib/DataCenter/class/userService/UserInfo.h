#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The signed-in user's record. Fields carry the server's key names; texts may be none.
class UserInfo : public BaseModel {
  TV_MODEL_FIELDS(UserInfo)

  // The generic mapping, then `mymoney` from the dictionary's list (no accounts otherwise).
  void initWithDictionary(const Json& dictionary) override;
  static std::shared_ptr<UserInfo> fromDictionary(const Json& dictionary) { return make<UserInfo>(dictionary); }

  model_mapping::Text userid;
  model_mapping::Text phpssouid;
  model_mapping::Text regdate;
  bool email_checked = false;
  model_mapping::Text openid;
  model_mapping::Text referral;
  model_mapping::Text nickname;
  model_mapping::Text realname;
  model_mapping::Text lastip;
  model_mapping::Text regip;
  model_mapping::Text encrypt;
  model_mapping::Text auth;
  model_mapping::Text email;
  model_mapping::Text mobile;
  model_mapping::Text lastdate;
  model_mapping::Text stats;
  model_mapping::Text avatar;
  model_mapping::Text password;
  bool mobile_checked = false;
  int64_t username_change_times = 0;
  model_mapping::Text username;
  std::vector<std::shared_ptr<MymoneyModel>> mymoney;
  Json avatars;  // dictionary, as received
  Json address;  // list, as received
};
