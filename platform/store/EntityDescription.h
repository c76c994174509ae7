#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace store {

enum class FieldType { Text, Integer32, Integer64, Boolean, Float, Double };

struct Field {
  std::string name;
  FieldType type;
  // Fetches look rows up by this field (an id, an owner, a state): the store keeps an index on it
  // so a lookup does not read the whole table. Every index costs a little on each write, so only
  // the fields that fetches name are indexed.
  bool indexed = false;
  // For an indexed field: a second field the index orders the rows of one value by. An ordered
  // relation's owner field is indexed then by the position field, so that the last members of an
  // owner (a page of a long chat) are read straight off the index instead of sorting all of them.
  std::string indexedThenBy = {};
  // For a field holding another row's objectId(): that row's entity. Kept changes taken back move a
  // row to a new id where the file holds another under its own (see ObjectStore::keepUnsavedChanges);
  // the kept rows that point at it move with it.
  std::string relatesTo = {};
};

// Marks an indexed field where it is declared: {"msg_id", FieldType::Integer64, store::kIndexed}, or
// {"owner", FieldType::Integer64, store::kIndexed, "position"} for an index on both.
inline constexpr bool kIndexed = true;

// The shape of one entity (one table of the store), declared by the code that uses it:
//
//   static const store::EntityDescription kChatMessage{"DSChatMessage", {
//       {"msg_id", store::FieldType::Integer64, store::kIndexed}, {"msg_content", store::FieldType::Text}}};
//
// Names are plain identifiers (a letter, then letters, digits or "_"), so they can stand in SQL
// as they are; the store refuses an entity whose names are not.
class EntityDescription {
 public:
  EntityDescription(std::string name, std::vector<Field> fields);

  const std::string& name() const { return name_; }
  const std::vector<Field>& fields() const { return fields_; }
  std::optional<size_t> indexOf(const std::string& field) const;
  // Empty when the names are usable; otherwise why not.
  std::string problem() const;

 private:
  std::string name_;
  std::vector<Field> fields_;
};

const char* toString(FieldType type);

}  // namespace store
