#pragma once

#include "lib/DataCenter/BaseModel.h"

// One delivery address. `is_default` comes from the server's key "default".
class AddressModel : public BaseModel {
  TV_MODEL_FIELDS(AddressModel)

  void initWithDictionary(const Json& dictionary) override;

  model_mapping::Text id, modified_at, mobile, userid, postcode, created_at, area_id, city_id, address, province_id,
      name, uoid, post_code, area, city, province, phone;
  bool is_default = false;
};
