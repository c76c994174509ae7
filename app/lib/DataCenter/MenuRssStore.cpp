/*
 * Describes the stored row: five text fields and four 32-bit integers. The accessors in the header
 * look fields up by these same strings, so a renamed field must change in both places; the
 * compiler does not notice a mismatch.
 */
#include "lib/DataCenter/MenuRssStore.h"

const store::EntityDescription& MenuRssStore::entity() {
  // Built once, so each call returns the same description object.
  static const store::EntityDescription kEntity{"MenuRssStore",
                                                {{"rss_id", store::FieldType::Text},
                                                 {"name", store::FieldType::Text},
                                                 {"cate_id", store::FieldType::Text},
                                                 {"isdefault", store::FieldType::Text},
                                                 {"fixed", store::FieldType::Text},
                                                 {"type_id", store::FieldType::Integer32},
                                                 {"catid", store::FieldType::Integer32},
                                                 {"banner_catid", store::FieldType::Integer32},
                                                 {"sort", store::FieldType::Integer32}}};
  return kEntity;
}
