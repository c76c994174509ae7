#pragma once

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "view/common/ListPaging.h"
#include "view/common/PageRefusal.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The load / more sequence of a paged list screen, written once: the pull-down asks for page 1 and
// a pull-up for the page after the last one loaded (ListPaging keeps the pulls apart); the answer
// ends the pull control that asked and the waiting HUD, a refusal goes to the screen, and the rows
// of a list replace (page 1) or follow (a later page) the rows on show before the screen redraws.
// The screen says how it asks, how it reads a reply and what it shows; the sequence is this one.
template <class Row>
class PagedList {
 public:
  using Rows = std::vector<Row>;

  // One request: its page and pull-down, whether a pull-up asked it, and whether the answer ends a
  // waiting HUD.
  struct Pull {
    ListPaging::Request request;
    bool more = false;
    bool hud = false;
  };

  using Send = std::function<void(const Pull&, NetService::ResponseBlock, NetService::ErrorBlock)>;

  struct Setup {
    // Sends the request of a pull; calls exactly one of `done` and `failed`.
    Send send;
    // The rows of a reply that was not refused; none when it carries no list (the page then counts
    // as not loaded).
    std::function<std::optional<Rows>(const ResponseModel&, const Pull&)> rows;
    // The list whose pull-down or pull-up control ends on the answer; none when the controls end at
    // once (their lists show no spinner while waiting).
    std::function<ui::ScrollView*()> list;
    // false: the pull-down control ends as it is pulled, not on the answer.
    bool headerEndsOnAnswer = true;
    // Lists without an end: an empty later page still moves the counter on.
    bool emptyPageCounts = false;
    // The waiting HUD of a pull that asks for one, shown as it is sent and dismissed on its answer.
    std::function<void()> showHud;
    std::function<void()> dismissHud;
    // A reply with a code other than 0; the rows stay.
    std::function<void(const ResponseModel&, const Pull&)> refused;
    // A request that got no reply.
    std::function<void(const std::string& error, const Pull&)> undelivered;
    // A reply that was not refused, once its rows (`listed`) are in place; not called for the rows
    // of a pull that a newer pull-down superseded.
    std::function<void(const ResponseModel&, const Pull&, bool listed)> shown;
  };

  // The request of most lists: the page, as a number, into the screen's `params`, then a list of
  // `Model` asked of `action` (both read as the request goes).
  template <class Model>
  static Send modelListRequest(Json& params, const std::string& action) {
    return [&params, &action](const Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
      params["page"] = pull.request.page;
      MobService::sharedInstance().modelArrayRequestWithInfo(params, action, "POST", modelClass<Model>(),
                                                             std::move(done), std::move(failed));
    };
  }
  // The screen's action is read as each request goes, so it must outlive the list: a temporary
  // (a text constant turned into a string for the call) would be gone by then.
  template <class Model>
  static Send modelListRequest(Json& params, std::string&& action) = delete;
  static Send plainRequest(NetService& service, Json& params, std::string&& action) = delete;
  // The request of a list read as the reply comes (no model mapping): the page, as a number, into the
  // screen's `params`, then `action` asked of `service` (all read as the request goes).
  static Send plainRequest(NetService& service, Json& params, const std::string& action) {
    return
        [&service, &params, &action](const Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
          params["page"] = pull.request.page;
          service.requestWithInfo(params, action, "POST", std::move(done), std::move(failed));
        };
  }
  // The rows of `data.lists`, a reply without a list read as an empty page.
  template <class Model>
  static std::optional<Rows> listOrEmpty(const ResponseModel& reply, const Pull&) {
    return pageReplyRows<Model>(reply).value_or(Rows());
  }
  // The rows of `data.lists`; none without a list.
  template <class Model>
  static std::optional<Rows> listOnly(const ResponseModel& reply, const Pull&) {
    return pageReplyRows<Model>(reply);
  }

  // `owner` is the screen that holds this list and `shown` its rows; an answer that comes after the
  // screen has gone is dropped.
  PagedList(const ui::Responder& owner, Rows& shown, Setup setup)
      : owner_(&owner), shown_(shown), setup_(std::move(setup)), paging_(setup_.emptyPageCounts) {}
  // The same for a list kept by something other than a screen: an answer that comes after `owner`
  // has gone is dropped.
  PagedList(std::weak_ptr<const void> owner, Rows& shown, Setup setup)
      : alive_(std::move(owner)), shown_(shown), setup_(std::move(setup)), paging_(setup_.emptyPageCounts) {}

  // The pull-down (and the first load).
  void refresh(bool hud = false) { send({paging_.refresh(), false, hud}); }
  // The pull-up; while an earlier pull-up waits nothing is asked, and its control ends at once.
  void more(bool hud = false) {
    if (auto request = paging_.loadMore()) {
      send({*request, true, hud});
    } else if (auto* list = scrollView()) {
      footerEndRefreshing(*list);
    }
  }

  // The last page that loaded (0 before one has).
  int64_t loadedPage() const { return paging_.loadedPage(); }

 private:
  ui::ScrollView* scrollView() const { return setup_.list ? setup_.list() : nullptr; }

  void send(const Pull& pull) {
    if (pull.hud && setup_.showHud) setup_.showHud();
    std::weak_ptr<const void> weak = owner_ ? ui::weakTarget(owner_) : alive_;
    setup_.send(
        pull,
        [weak, this, pull](const ResponseModel& reply) {
          if (auto keep = weak.lock()) answered(reply, pull);
        },
        [weak, this, pull](const std::string& error) {
          auto keep = weak.lock();
          if (!keep) return;
          settle(pull);
          paging_.failed(pull.request);
          if (setup_.undelivered) setup_.undelivered(error, pull);
        });
  }

  // What every answer does first: the control that asked and the HUD end.
  void settle(const Pull& pull) {
    if (auto* list = scrollView()) {
      if (pull.more)
        footerEndRefreshing(*list);
      else if (setup_.headerEndsOnAnswer)
        headerEndRefreshing(*list);
    }
    if (pull.hud && setup_.dismissHud) setup_.dismissHud();
  }

  void answered(const ResponseModel& reply, const Pull& pull) {
    settle(pull);
    if (reply.code() != 0) {
      paging_.failed(pull.request);
      if (setup_.refused) setup_.refused(reply, pull);
      return;
    }
    auto rows = setup_.rows(reply, pull);
    if (!rows) {
      paging_.failed(pull.request);
    } else if (!paging_.take(pull.request, std::move(*rows), shown_)) {
      return;
    }
    if (setup_.shown) setup_.shown(reply, pull, rows.has_value());
  }

  const ui::Responder* owner_ = nullptr;
  std::weak_ptr<const void> alive_;
  Rows& shown_;
  Setup setup_;
  ListPaging paging_;
};
