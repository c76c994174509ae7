#pragma once

#include "platform/ui/Alert.h"
#include "platform/ui/Driver.h"

namespace testing_support {

// Closes the alerts on screen as the person would, front-most first: each by its cancel button, or
// by its first button when it has none. Answers how many were closed. An alert that another one's
// button puts up is closed too, up to a bound, so a screen that keeps asking cannot hold the test.
inline int closeAlerts() {
  constexpr int kMostAlerts = 20;
  ui::Driver driver;
  int closed = 0;
  while (closed < kMostAlerts) {
    auto alert = driver.alert();
    if (!alert || !driver.tapAlertButton(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0)) break;
    ++closed;
  }
  return closed;
}

}  // namespace testing_support
