/*
 * Maps a delivery address from the server's dictionary onto its members through one static table
 * of key names. The default flag takes a detour: it is worked out from a different key, written
 * into a private copy of the dictionary, and then reaches the member by the same mapping as the
 * text fields.
 */
#include "lib/DataCenter/models/user/AddressModel.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<AddressModel>& AddressModel::fields() {
  using M = AddressModel;
  // "postcode" and "post_code" are separate keys with separate members, and nothing here copies
  // one into the other.
  static const ModelFields<M> table("AddressModel", {
                                                        {"id", &M::id},
                                                        {"modified_at", &M::modified_at},
                                                        {"mobile", &M::mobile},
                                                        {"userid", &M::userid},
                                                        {"postcode", &M::postcode},
                                                        {"created_at", &M::created_at},
                                                        {"area_id", &M::area_id},
                                                        {"city_id", &M::city_id},
                                                        {"address", &M::address},
                                                        {"province_id", &M::province_id},
                                                        {"name", &M::name},
                                                        {"uoid", &M::uoid},
                                                        {"post_code", &M::post_code},
                                                        {"area", &M::area},
                                                        {"city", &M::city},
                                                        {"province", &M::province},
                                                        {"phone", &M::phone},
                                                        {"is_default", &M::is_default},
                                                    });
  return table;
}
template class ModelFields<AddressModel>;

void AddressModel::initWithDictionary(const Json& dictionary) {
  // The server's "default" decides; a server `is_default` is overwritten before the mapping.
  Json copy = dictionary.is_object() ? dictionary : Json::object();
  // Assigning by key needs an object, which the line above provides even for null or an array. A
  // "default" of 1 stores true; 0 or 2 stores false.
  copy["is_default"] = foundation::jsonInt(copy, "default") == 1;
  // The qualified name matters: a plain call would come back to this override and recurse without
  // end.
  BaseModel::initWithDictionary(copy);
}
