#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <type_traits>

// Pull-down refresh and pull-up loading for any scroll view (tables and collections included),
// configured the same way on every list screen, with the application's wording.

// An action on a target, held weakly when the target is a shared responder (a screen).
template <class T>
std::function<void()> refreshAction(T* target, void (T::*action)()) {
  if constexpr (std::is_base_of_v<ui::Responder, T>) {
    std::weak_ptr<const void> weak = ui::weakTarget(target);
    if (!weak.expired())
      return [weak, target, action] {
        if (auto keep = weak.lock()) (target->*action)();
      };
  }
  return [target, action] { (target->*action)(); };
}

// A header that calls back (or sends the action) when it starts refreshing; replaces an earlier
// header.
void addHeaderWithCallback(ui::ScrollView& scrollView, std::function<void()> callback);
template <class T>
void addHeaderWithTarget(ui::ScrollView& scrollView, T* target, void (T::*action)()) {
  addHeaderWithCallback(scrollView, refreshAction(target, action));
}
// Back to idle; nothing without a header.
void headerEndRefreshing(ui::ScrollView& scrollView);

// The pull-up footer; replaces an earlier footer.
void addFooterWithCallback(ui::ScrollView& scrollView, std::function<void()> callback);
template <class T>
void addFooterWithTarget(ui::ScrollView& scrollView, T* target, void (T::*action)()) {
  addFooterWithCallback(scrollView, refreshAction(target, action));
}
// The auto-loading footer with the spinning icon (`QMRefreshAutoCustomFooter`).
void addAutoFooterWithCallback(ui::ScrollView& scrollView, std::function<void()> callback);
template <class T>
void addAutoFooterWithTarget(ui::ScrollView& scrollView, T* target, void (T::*action)()) {
  addAutoFooterWithCallback(scrollView, refreshAction(target, action));
}
// Ends the footer's refreshing; nothing without a footer.
void footerEndRefreshing(ui::ScrollView& scrollView);
