#pragma once

#include "platform/ui/Nib.h"

#include <memory>

// Registers screen class T under its interface-file name (T::kInterfaceFile), so that loading
// that file makes a new T; a file-scope `const bool` holding the result runs it at start-up.
template <class T>
bool registerScreen() {
  ui::Nib::registerController(T::kInterfaceFile, [] { return std::make_shared<T>(); });
  return true;
}
