#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <type_traits>

// Pull-down refresh and pull-up loading for any scroll view (tables and collections included),
// configured the same way on every list screen, with the application's wording.

// An action on a target, held weakly when the target is a shared responder (a screen).
template <class T, class U>
std::function<void()> refreshAction(T* target, void (U::*action)()) {
  static_assert(std::is_base_of_v<U, T>, "the action must be a method of the target");
  U* object = target;
  if constexpr (std::is_base_of_v<ui::Responder, T>) {
    std::weak_ptr<const void> weak = ui::weakTarget(target);
    if (!weak.expired())
      return [weak, object, action] {
        if (auto keep = weak.lock()) (object->*action)();
      };
  }
  return [object, action] { (object->*action)(); };
}

// A header that calls back (or sends the action) when it starts refreshing; replaces an earlier
// header.
void addHeaderWithCallback(ui::ScrollView& scrollView, std::function<void()> callback);
template <class T, class U>
void addHeaderWithTarget(ui::ScrollView& scrollView, T* target, void (U::*action)()) {
  addHeaderWithCallback(scrollView, refreshAction(target, action));
}
// Back to idle; nothing without a header.
void headerEndRefreshing(ui::ScrollView& scrollView);

// The pull-up footer; replaces an earlier footer.
void addFooterWithCallback(ui::ScrollView& scrollView, std::function<void()> callback);
template <class T, class U>
void addFooterWithTarget(ui::ScrollView& scrollView, T* target, void (U::*action)()) {
  addFooterWithCallback(scrollView, refreshAction(target, action));
}
// The auto-loading footer with the spinning icon (`QMRefreshAutoCustomFooter`).
void addAutoFooterWithCallback(ui::ScrollView& scrollView, std::function<void()> callback);
template <class T, class U>
void addAutoFooterWithTarget(ui::ScrollView& scrollView, T* target, void (U::*action)()) {
  addAutoFooterWithCallback(scrollView, refreshAction(target, action));
}
// Ends the footer's refreshing; nothing without a footer.
void footerEndRefreshing(ui::ScrollView& scrollView);

// A header and a footer whose spinners stop as soon as they have called back: lists whose rows
// come with a reply (and whose paging keeps the requests apart) show no spinner while waiting.
void addQuickPullControls(ui::ScrollView& scrollView, std::function<void()> refresh, std::function<void()> loadMore);
template <class T, class U>
void addQuickPullControls(ui::ScrollView& scrollView, T* target, void (U::*refresh)(), void (U::*loadMore)()) {
  addQuickPullControls(scrollView, refreshAction(target, refresh), refreshAction(target, loadMore));
}
