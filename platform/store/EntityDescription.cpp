/*
 * Holds an entity's declared shape and judges whether it is usable: construction accepts anything,
 * and problem() returns the first fault it meets, so a caller has to ask before relying on the
 * names.
 */
#include "platform/store/EntityDescription.h"

#include <set>

namespace store {

namespace {
// Long enough for any real field name; short enough to keep log lines and SQL small.
constexpr size_t kMaxNameLength = 64;

bool isIdentifier(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // Plain ranges, not std::isalpha, whose answer varies with the locale: a byte of an accented
  // letter is refused.
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // "msg_id" passes; "_id" and "2nd" do not.
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}
}  // namespace

EntityDescription::EntityDescription(std::string name, std::vector<Field> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

std::optional<size_t> EntityDescription::indexOf(const std::string& field) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == field) return i;
  return std::nullopt;
}

std::string EntityDescription::problem() const {
  if (!isIdentifier(name_)) return "entity name \"" + name_ + "\" is not a plain identifier";
  std::set<std::string> seen;
  for (const auto& f : fields_) {
    if (!isIdentifier(f.name)) return "field name \"" + f.name + "\" of " + name_ + " is not a plain identifier";
    if (!seen.insert(f.name).second) return "field \"" + f.name + "\" of " + name_ + " is declared twice";
  }
  // A second pass, since a field may be indexed then by one declared after it. The second name
  // needs no identifier check of its own: it must equal a field name that passed above.
  for (const auto& f : fields_) {
    if (f.indexedThenBy.empty()) continue;
    if (!f.indexed || f.indexedThenBy == f.name || !indexOf(f.indexedThenBy))
      return "field \"" + f.name + "\" of " + name_ + " cannot be indexed then by \"" + f.indexedThenBy + "\"";
  }
  return {};
}

const char* toString(FieldType type) {
  switch (type) {
    case FieldType::Text: return "text";
    case FieldType::Integer32: return "integer32";
    case FieldType::Integer64: return "integer64";
    case FieldType::Boolean: return "boolean";
    case FieldType::Float: return "float";
    case FieldType::Double: return "double";
  }
  // Reached only by a value cast from outside the enum.
  return "?";
}

}  // namespace store
