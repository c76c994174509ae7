/*
 * Builds the list screens' refresh controls and attaches them to a scroll view. Each builder sets
 * the wording for the states, then the callback, and attaches the finished control last. The end
 * functions look the control up from the scroll view, so callers need not keep a pointer to it.
 * The quick variant combines a header and a footer that end themselves.
 */
#include "view/common/ScrollViewRefresh.h"

#include "platform/ui/RefreshControl.h"
#include "view/common/QMLittlePemmoHeader.h"
#include "view/common/QMRefreshAutoCustomFooter.h"

void addHeaderWithCallback(ui::ScrollView& scrollView, std::function<void()> callback) {
  auto header = ui::RefreshComponent::create<QMLittlePemmoHeader>();
  header->setTitle("下拉更新...", ui::RefreshState::Idle);
  header->setTitle("松手更新...", ui::RefreshState::Pulling);
  header->setTitle("更新中...", ui::RefreshState::Refreshing);
  // The label is filled from the current state here, so it has its wording before the first state
  // change.
  header->stateLabel().setText(header->titleForState(header->state()));
  header->lastUpdatedTimeLabel().setHidden(true);
  header->stateLabel().setHidden(false);
  header->setRefreshingCallback(std::move(callback));
  ui::setRefreshHeader(scrollView, header);
}

void headerEndRefreshing(ui::ScrollView& scrollView) {
  if (auto* header = ui::refreshHeader(scrollView)) header->endRefreshing();
}

void addFooterWithCallback(ui::ScrollView& scrollView, std::function<void()> callback) {
  auto footer = ui::RefreshComponent::create<ui::RefreshBackFooter>();
  footer->setTitle("上拉可以加载更多", ui::RefreshState::Idle);
  footer->setTitle("松开立即加载更多", ui::RefreshState::Pulling);
  footer->setTitle("正在加载更多的数据...", ui::RefreshState::Refreshing);
  footer->setTitle("已经全部加载完毕", ui::RefreshState::NoMoreData);
  footer->stateLabel().setText(footer->titleForState(footer->state()));
  footer->setRefreshingCallback(std::move(callback));
  ui::setRefreshFooter(scrollView, footer);
}

void addAutoFooterWithCallback(ui::ScrollView& scrollView, std::function<void()> callback) {
  auto footer = ui::RefreshComponent::create<QMRefreshAutoCustomFooter>();
  footer->setTitle("上滑加载更多...", ui::RefreshState::Idle);
  footer->setTitle("商品加载中...", ui::RefreshState::Refreshing);
  footer->setTitle("没有更多商品了", ui::RefreshState::NoMoreData);
  footer->stateLabel().setText(footer->titleForState(footer->state()));
  footer->setRefreshingCallback(std::move(callback));
  ui::setRefreshFooter(scrollView, footer);
}

void footerEndRefreshing(ui::ScrollView& scrollView) {
  if (auto* footer = ui::refreshFooter(scrollView)) footer->endRefreshing();
}

void addQuickPullControls(ui::ScrollView& scrollView, std::function<void()> refresh, std::function<void()> loadMore) {
  // The controls belong to the scroll view, so it outlives their callbacks.
  ui::ScrollView* list = &scrollView;
  // The spinner ends when refresh returns, not when a reply arrives, so a request that refresh
  // starts may still be running. Both functions must be non-empty, since calling an empty
  // std::function throws.
  addHeaderWithCallback(scrollView, [list, refresh = std::move(refresh)] {
    refresh();
    headerEndRefreshing(*list);
  });
  addFooterWithCallback(scrollView, [list, loadMore = std::move(loadMore)] {
    loadMore();
    footerEndRefreshing(*list);
  });
}
