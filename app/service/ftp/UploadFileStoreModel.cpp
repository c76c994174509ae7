/*
 * Describes how attachment files and manuscripts are laid out in the object store, and follows the
 * link between them in both directions. The link is kept on the file's side only, as the
 * manuscript's object id, so a manuscript finds its files by a query. A read that fails is logged
 * and gives an empty result, which a caller cannot tell from having no link.
 */
#include "service/ftp/UploadFileStoreModel.h"

#include "platform/foundation/Logger.h"
#include "platform/store/ObjectStore.h"

// The accessors in the header pass these field names as plain strings, so a name changed here must
// be changed there too; the compiler will not notice a mismatch.
const store::EntityDescription& UploadFileStoreModel::entity() {
  static const store::EntityDescription kEntity{
      "UploadFileStoreModel",
      {{"taskId", store::FieldType::Text, store::kIndexed},
       {"fileName", store::FieldType::Text},
       {"filePath", store::FieldType::Text},
       {"fileType", store::FieldType::Integer32},
       {"fileSize", store::FieldType::Integer64},
       {"status", store::FieldType::Integer32},
       {"percent", store::FieldType::Float},
       {"remoteFilePath", store::FieldType::Text},
       {"time", store::FieldType::Integer64},
       {"userId", store::FieldType::Text, store::kIndexed},
       {"breakpointLocation", store::FieldType::Integer64},
       {"relationship", store::FieldType::Integer64, store::kIndexed, "", "ActivitesStoreModel"}}};
  return kEntity;
}

const store::EntityDescription& ActivitesStoreModel::entity() {
  static const store::EntityDescription kEntity{"ActivitesStoreModel",
                                                {{"category", store::FieldType::Text},
                                                 {"categoryId", store::FieldType::Integer64},
                                                 {"categoryName", store::FieldType::Text},
                                                 {"content", store::FieldType::Text},
                                                 {"isBackSend", store::FieldType::Boolean},
                                                 {"status", store::FieldType::Integer32, store::kIndexed},
                                                 {"time", store::FieldType::Integer64},
                                                 {"title", store::FieldType::Text},
                                                 {"userId", store::FieldType::Text, store::kIndexed}}};
  return kEntity;
}

// A manuscript with object id 12 gets the file records whose "relationship" holds 12.
std::vector<UploadFileStoreModel> ActivitesStoreModel::relationship() const {
  std::vector<UploadFileStoreModel> files;
  // An empty record also counts as deleted, so object_ is not null below.
  if (isDeleted()) return files;
  auto found = store::ObjectStore::defaultStore().findByField(UploadFileStoreModel::entity(), "relationship",
                                                              store::Value(object_->objectId()));
  if (!found) {
    foundation::log::error("the files of a manuscript could not be read: " + found.error());
    return files;
  }
  for (auto& object : *found)
    if (!object->isDeleted()) files.emplace_back(object);
  return files;
}

ActivitesStoreModel UploadFileStoreModel::relationship() const {
  // An unset number reads as 0, so without this check a file with no manuscript would be searched
  // for under id 0.
  if (!object_ || !object_->has("relationship")) return {};
  // Manuscripts are few (one per submission), so the store's rows are looked through rather than
  // the store being given a lookup by object id for this one use.
  const int64_t id = integer("relationship");
  auto found = store::ObjectStore::defaultStore().findAll(ActivitesStoreModel::entity());
  if (!found) {
    foundation::log::error("the manuscript of a file could not be read: " + found.error());
    return {};
  }
  // A link to a deleted manuscript matches nothing here and ends as the empty record below, though
  // the file still holds the id.
  for (auto& object : *found)
    if (object->objectId() == id && !object->isDeleted()) return ActivitesStoreModel(object);
  return {};
}

void UploadFileStoreModel::setRelationship(const ActivitesStoreModel& manuscript) {
  if (!object_) return;
  // An empty or deleted manuscript clears the link. This test also keeps the line below from
  // reading the id of a null object.
  if (manuscript.isDeleted())
    object_->unset("relationship");
  else
    object_->setInteger("relationship", manuscript.object()->objectId());
}
