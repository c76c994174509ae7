#pragma once

#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"

#include <memory>

// A new screen of class T from its interface file (T::kInterfaceFile); null, with a log line, when
// the file is not registered or makes a screen of another class.
template <class T>
std::shared_ptr<T> screenFromInterfaceFile() {
  auto screen = std::dynamic_pointer_cast<T>(ui::Nib::instantiateController(T::kInterfaceFile));
  if (!screen) foundation::log::error(std::string("no screen from interface file ") + T::kInterfaceFile);
  return screen;
}

// The strong reference of a screen the caller holds by pointer; null for none.
inline ui::ViewControllerRef screenRef(ui::ViewController* screen) {
  if (!screen) return nullptr;
  return std::static_pointer_cast<ui::ViewController>(screen->weak_from_this().lock());
}
