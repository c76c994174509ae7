#pragma once

#include "platform/foundation/Result.h"

namespace store {

// The store answers with the platform's one result type: a value, or an error whose message the
// caller can log. Store operations never throw.
using Error = foundation::Error;
template <class T>
using Result = foundation::Result<T>;

}  // namespace store
