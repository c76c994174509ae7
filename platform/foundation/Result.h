#pragma once

#include <optional>
#include <string>
#include <utility>

namespace foundation {

// The few kinds of failure a caller treats differently (a request tells a bad address and an
// unwritable download file apart from other failures); everything else is Failed, and the message
// says the rest for the log. A kind is added when a caller needs to tell it apart, not before.
enum class ErrorKind {
  Failed,     // nothing a caller tells apart from any other failure
  Malformed,  // the input is not what it claims to be (a text that is not JSON, an address that is not http)
  Io,         // a file could not be read or written
};

// A failure the caller can read and log: its kind, and what went wrong in words a person understands.
struct Error {
  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}
  Error(ErrorKind errorKind, std::string text) : kind(errorKind), message(std::move(text)) {}

  ErrorKind kind = ErrorKind::Failed;
  std::string message;
};

// The outcome of a platform operation that can fail: a value, or an Error. The platform never
// throws for a failure it expects; it answers one of these, and the caller has to look at it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return value_.has_value(); }
  bool has_value() const { return ok(); }
  explicit operator bool() const { return ok(); }
  // The message for the log; empty when the operation succeeded.
  const std::string& error() const { return error_.message; }
  ErrorKind kind() const { return error_.kind; }
  // The whole failure, to hand on to a caller of the caller.
  const Error& failure() const { return error_; }

  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The value, or `fallback` after a failure.
  T valueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
  T valueOr(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }
  T value_or(T fallback) const& { return valueOr(std::move(fallback)); }
  T value_or(T fallback) && { return std::move(*this).valueOr(std::move(fallback)); }

 private:
  std::optional<T> value_;
  Error error_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : ok_(false), error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_.message; }
  ErrorKind kind() const { return error_.kind; }
  const Error& failure() const { return error_; }

 private:
  bool ok_ = true;
  Error error_;
};

}  // namespace foundation
