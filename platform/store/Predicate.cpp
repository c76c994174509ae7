/*
 * Builds the condition tree that a fetch resolves, writes as SQL and evaluates in memory.
 * Factories make leaves holding a field and its operands; the operators put a new node over their
 * operands' roots, which are shared rather than copied. Field names and operand kinds are not
 * checked here but in resolve(), at the fetch.
 */
#include "platform/store/Predicate.h"

namespace store {

// A fresh Node has Op::True, and root() has something to dereference.
Predicate::Predicate() : root_(std::make_shared<Node>()) {}

Predicate Predicate::leaf(Op op, std::string field, std::vector<Value> values) {
  auto node = std::make_shared<Node>();
  node->op = op;
  node->field = std::move(field);
  node->values = std::move(values);
  return Predicate(std::move(node));
}

// Exactly one operand: writeSql() and matches() read values[0] unchecked.
Predicate Predicate::equal(std::string field, Value value) {
  return leaf(Op::Equal, std::move(field), {std::move(value)});
}
Predicate Predicate::notEqual(std::string field, Value value) {
  return leaf(Op::NotEqual, std::move(field), {std::move(value)});
}
Predicate Predicate::less(std::string field, Value value) {
  return leaf(Op::Less, std::move(field), {std::move(value)});
}
Predicate Predicate::lessOrEqualForTesting(std::string field, Value value) {
  return leaf(Op::LessOrEqual, std::move(field), {std::move(value)});
}
Predicate Predicate::greater(std::string field, Value value) {
  return leaf(Op::Greater, std::move(field), {std::move(value)});
}
Predicate Predicate::greaterOrEqualForTesting(std::string field, Value value) {
  return leaf(Op::GreaterOrEqual, std::move(field), {std::move(value)});
}
// An empty list is allowed and matches nothing: it is written as "0".
Predicate Predicate::in(std::string field, std::vector<Value> values) {
  return leaf(Op::In, std::move(field), std::move(values));
}

namespace {
// Nests rather than flattens: a && b && c becomes And(And(a, b), c), written "((a AND b) AND c)".
std::shared_ptr<const Predicate::Node> join(Predicate::Op op,
                                            std::vector<std::shared_ptr<const Predicate::Node>> children) {
  auto node = std::make_shared<Predicate::Node>();
  node->op = op;
  node->children = std::move(children);
  return node;
}
}  // namespace

Predicate operator&&(const Predicate& a, const Predicate& b) {
  return Predicate(join(Predicate::Op::And, {a.root_, b.root_}));
}
Predicate operator||(const Predicate& a, const Predicate& b) {
  return Predicate(join(Predicate::Op::Or, {a.root_, b.root_}));
}
Predicate operator!(const Predicate& a) { return Predicate(join(Predicate::Op::Not, {a.root_})); }

}  // namespace store
