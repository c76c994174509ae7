#pragma once

#include "platform/store/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace store {

// A condition on the fields of one entity, built from values, never from text:
//
//   auto p = Predicate::in("status", {1, 2, 3}) && Predicate::equal("userId", userId);
//
// The store checks every field name against the entity and turns the values into bound
// parameters, so nothing a user typed can change the SQL. Comparisons follow two rules, the same
// in SQL and in memory (unsaved objects are matched in memory):
// - equal/notEqual with an unset value test for "unset"; an unset field equals only unset;
// - ordering comparisons and `in` are false for an unset field (and `!` of them is true).
class Predicate {
 public:
  enum class Op { True, Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, In, And, Or, Not };

  struct Node {
    Op op = Op::True;
    std::string field;
    std::vector<Value> values;  // one operand, or the list of `in`
    std::vector<std::shared_ptr<const Node>> children;
  };

  // Matches every object.
  Predicate();

  static Predicate equal(std::string field, Value value);
  static Predicate notEqual(std::string field, Value value);
  static Predicate less(std::string field, Value value);
  static Predicate lessOrEqualForTesting(std::string field, Value value);
  static Predicate greater(std::string field, Value value);
  static Predicate greaterOrEqualForTesting(std::string field, Value value);
  static Predicate in(std::string field, std::vector<Value> values);

  friend Predicate operator&&(const Predicate& a, const Predicate& b);
  friend Predicate operator||(const Predicate& a, const Predicate& b);
  friend Predicate operator!(const Predicate& a);

  const Node& root() const { return *root_; }

 private:
  explicit Predicate(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
  static Predicate leaf(Op op, std::string field, std::vector<Value> values);
  std::shared_ptr<const Node> root_;
};

// Order of a fetch: by the fields given, then by insertion order. Unset sorts before any value.
struct SortDescriptor {
  std::string field;
  bool ascending = true;
};

}  // namespace store
