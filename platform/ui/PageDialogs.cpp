// A page's alerts, confirms and prompts, each waiting for the person's answer.
#include "platform/ui/PageDialogs.h"

#include <utility>

namespace ui {

PageDialogs::PageDialogs(Page& page) : page_(page), self_(std::make_shared<PageDialogs*>(this)) {}

PageDialogs::~PageDialogs() { closePanels(); }

void PageDialogs::ask(uint64_t dialog, Dialog asked) {
  // Stopped by the person: answered at once, as dismissed, until the page is left. A prompt with no
  // panel to ask it answers null.
  const bool panels = page_.showsPanels();
  if (stopped_ || (asked.prompt && !panels)) {
    page_.answer(dialog, false, {});
    return;
  }
  if (!panels) {
    const bool confirmed = page_.askPlainly(asked);
    page_.answer(dialog, asked.confirm && confirmed, {});
    return;
  }
  asked.offerStop = ++inARow_ >= 2;
  std::weak_ptr<PageDialogs*> weak = self_;
  auto close = page_.showPanel(asked, [weak, dialog](Answer answer, const std::string& text) {
    if (auto self = weak.lock()) (*self)->answered(dialog, answer, text);
  });
  panels_[dialog] = close ? std::move(close) : [] {};
}

void PageDialogs::answered(uint64_t dialog, Answer answer, const std::string& text) {
  // A panel answered twice, or after the page was left, tells the page nothing more.
  if (!panels_.erase(dialog)) return;
  if (answer == Answer::StopDialogs) stopped_ = true;
  page_.answer(dialog, answer == Answer::Confirmed, text);
  if (answer == Answer::Left) pageLeft(true);
}

void PageDialogs::pageLeft(bool stop) {
  inARow_ = 0;
  stopped_ = stop;
  auto open = std::move(panels_);
  panels_.clear();
  for (auto& [dialog, close] : open) {
    close();
    page_.answer(dialog, false, {});
  }
}

void PageDialogs::closePanels() {
  auto open = std::move(panels_);
  panels_.clear();
  for (auto& [dialog, close] : open) close();
}

}  // namespace ui
