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
};

// The shape of one entity (one table of the store), declared by the code that uses it:
//
//   static const store::EntityDescription kMenuRssStore{"MenuRssStore", {
//       {"rss_id", store::FieldType::Text}, {"sort", store::FieldType::Integer32}}};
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
