// A page's history: the views kept aside for a step back across kinds of page, the steps the
// program is told of by number, and the program's and the page's own steps to them.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <utility>

namespace webengine {

namespace {

// How far a page's script may step at once.
constexpr int kLongestHistoryStep = 100;

}  // namespace

void EnginePage::destroyKept(KeptView& kept) {
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->second.view != kept.view) {
      ++it;
      continue;
    }
    g_object_unref(it->second.item);
    it = items_.erase(it);
  }
  gtk_widget_destroy(kept.window);
  kept.window = nullptr;
  kept.view = nullptr;
}

void EnginePage::keepShown() {
  if (!view_) return;
  // One view a kind is kept aside: a page left long ago loads anew when stepped back to.
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (it->own != own_) {
      ++it;
      continue;
    }
    destroyKept(*it);
    it = kept_.erase(it);
  }
  // A page from elsewhere keeps no process once left, nor does a page a step of our view took to a
  // process of its own. Our pages' process is shared with every open article and stays.
  const bool end = !own_ || (moved_ && pagePid_ && pagePid_ != ourPid_);
  kept_.push_back({window_, view_, own_, moved_, end, end ? 0 : pagePid_, servedFolder_, servedHtml_});
  // The page kept aside says nothing more: the one shown next is the page's.
  leave();
  forgetViewState();
  WebKitWebView* kept = view_;
  window_ = nullptr;
  view_ = nullptr;
  if (end) webkit_web_view_terminate_web_process(kept);
  capture_.forget();
  newWindows_.clear();
}

void EnginePage::showKept(KeptView kept) {
  keepShown();
  window_ = kept.window;
  view_ = kept.view;
  own_ = kept.own;
  moved_ = kept.moved;
  pagePid_ = kept.pagePid;
  servedFolder_ = kept.servedFolder;
  servedHtml_ = kept.servedHtml;
  provisional_ = false;
  ++documents_;
  const gchar* uri = webkit_web_view_get_uri(view_);
  committed_ = uri ? uri : "";
  rememberShownItem();
  // Drawn at the size in sight now.
  const double w = width_, h = height_, scale = scale_;
  width_ = height_ = 0;
  if (w > 0 && h > 0) setViewport(w, h, scale);
  capture_.forget();
  wake();
}

void EnginePage::rememberShownItem() {
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  if (item == shownItem_) return;
  if (shownItem_) g_object_unref(shownItem_);
  shownItem_ = item ? WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)) : nullptr;
}

uint64_t EnginePage::itemNumber(WebKitWebView* view, WebKitBackForwardListItem* item, bool* fresh) {
  if (fresh) *fresh = false;
  if (!item) return 0;
  for (const auto& [number, known] : items_)
    if (known.item == item) return number;
  if (fresh) *fresh = true;
  items_[++lastItem_] = {view, WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item))};
  return lastItem_;
}

void EnginePage::onHistoryChanged(WebKitBackForwardList* list, WebKitBackForwardListItem* added, gpointer removed,
                                  gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  // Steps the engine let go are stepped to no more: their pages load anew.
  for (GList* gone = static_cast<GList*>(removed); gone; gone = gone->next)
    for (auto it = self->items_.begin(); it != self->items_.end(); ++it)
      if (it->second.item == gone->data) {
        g_object_unref(it->second.item);
        self->items_.erase(it);
        break;
      }
  if (!added || !self->view_ || webkit_web_view_get_back_forward_list(self->view_) != list) return;
  // A new step before the main frame's load has its page is the load's, told when it commits.
  if (self->provisional_) return;
  const gchar* uri = webkit_back_forward_list_item_get_uri(added);
  if (!uri) return;
  bool fresh = false;
  if (self->committed_ != uri) {
    // One with another address is a step within the document (a fragment followed, the page's
    // pushState), each a step of the history the page's own back steps to: told now, as the
    // address's change tells only the last of several made in one turn. The program's own steps
    // (its load of a fragment, its step to a step it had) are told when the address changes.
    if (self->traversing_ || self->programUrl_ == uri) return;
    const uint64_t item = self->itemNumber(self->view_, added, &fresh);
    if (!fresh) return;
    // The address on show is the step's from now on: a step of the program's that follows at once
    // is told from there.
    self->committed_ = uri;
    self->rememberShownItem();
    self->tell([moved = std::string(uri), item, asked = self->loadsAsked_](PageListener& l) {
      l.pageMovedInDocument(moved, true, asked, item);
    });
    return;
  }
  // One at the address on show with nothing loading is a frame's: the page on show is the same,
  // now as that step.
  if (webkit_web_view_is_loading(self->view_)) return;
  const uint64_t item = self->itemNumber(self->view_, added, &fresh);
  self->rememberShownItem();
  self->tell([item, asked = self->loadsAsked_](PageListener& l) { l.pageFrameStepped(item, asked); });
}

void EnginePage::onHistoryStep(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->view_ || webkit_web_view_get_user_content_manager(self->view_) != content) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_number(value)) return;
  const double asked = jsc_value_to_double(value);
  if (!(asked >= -kLongestHistoryStep && asked <= kLongestHistoryStep)) return;
  const int delta = int(asked);
  if (delta != 0) self->tell([delta](PageListener& l) { l.pageHistoryStep(delta); });
}

void EnginePage::goTo(uint64_t number, const Request& fallback) {
  stepBefore_ = 0;
  auto known = items_.find(number);
  WebKitWebView* holder = known != items_.end() ? known->second.view : nullptr;
  WebKitBackForwardListItem* item = holder ? known->second.item : nullptr;
  // The step must still be in its view's history (a later step from before it let it go).
  bool held = false;
  if (item) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(holder);
    held = webkit_back_forward_list_get_current_item(list) == item;
    for (GList* (*part)(WebKitBackForwardList*) :
         {webkit_back_forward_list_get_back_list, webkit_back_forward_list_get_forward_list}) {
      GList* steps = part(list);
      held = held || g_list_find(steps, item);
      g_list_free(steps);
    }
  }
  if (!held || ended_) {
    load(fallback);
    return;
  }
  ++loadsAsked_;
  const bool switched = holder != view_;
  if (switched) {
    // A page kept aside whose process ended loads anew, in a view of its kind.
    auto kept = std::find_if(kept_.begin(), kept_.end(), [holder](const KeptView& k) { return k.view == holder; });
    if (kept == kept_.end() || kept->ended) {
      --loadsAsked_;
      load(fallback);
      return;
    }
    KeptView shown = *kept;
    kept_.erase(kept);
    showKept(shown);
  }
  leave();
  goneTold_ = false;
  programUrl_.clear();
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  const gchar* shownUri = webkit_web_view_get_uri(view_);
  const std::string shown = shownUri ? shownUri : "";
  const char* itemUri = webkit_back_forward_list_item_get_uri(item);
  // A page kept as it was, or a step within the document at the same address, moves nothing the
  // engine tells of: it is over at once (a load it starts after all tells of itself).
  bool over = false;
  if (item == current) {
    over = true;
  } else {
    stepBefore_ = !switched ? itemNumber(view_, current) : 0;
    stepBeforeUrl_ = committed_;
    stepTargetUrl_ = itemUri ? itemUri : "";
    traversing_ = true;
    webkit_web_view_go_to_back_forward_list_item(view_, item);
    over = itemUri && shown == itemUri;
  }
  traversalItem_ = number;
  if (over) {
    traversing_ = false;
    leaving_ = false;
    const gchar* title = webkit_web_view_get_title(view_);
    tell([shown, number, asked = loadsAsked_, t = std::string(title ? title : "")](PageListener& l) {
      l.pageMovedInDocument(shown, false, asked, number);
      l.pageFinished(t, shown);
    });
  }
  capture_.forget();
  wake();
}

void EnginePage::stepRefused() {
  traversing_ = leaving_ = false;
  const auto before = items_.find(std::exchange(stepBefore_, 0));
  if (before == items_.end() || before->second.view != view_) return;
  // The engine shows the step's address until it has gone back to the page on show, and its list
  // may still name the step: the page on show is the one the program stepped from.
  committed_ = stepBeforeUrl_;
  if (shownItem_) g_object_unref(shownItem_);
  shownItem_ = WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(before->second.item));
  const gchar* title = webkit_web_view_get_title(view_);
  tell([url = stepBeforeUrl_, number = before->first, asked = loadsAsked_,
        t = std::string(title ? title : "")](PageListener& l) {
    l.pageMovedInDocument(url, false, asked, number);
    l.pageFinished(t, url);
  });
}

}  // namespace webengine
