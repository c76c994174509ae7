#pragma once

#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class AlertView;
class AlertViewDelegate;

// The question about a page whose process stopped answering. After a long grace (past the engine's
// own few seconds: a busy machine makes a page slow, not hung) the person is asked whether to wait
// or to end the page; the question goes when the page answers again. Waiting asks again after
// another grace if the page still does not answer; only the person's tap ends the page, never
// Return (ending a page of ours ends every page sharing its process). A page out of sight is asked
// about once it is shown.
class SilentPageQuestion {
 public:
  // The grace, in seconds of the program's clock.
  static constexpr double kGrace = 15;

  // What the question needs of the page it asks about.
  class Page {
   public:
    virtual ~Page() = default;
    // Whether the page is on a screen a person sees.
    virtual bool pageInSight() const = 0;
    // The page's host as its dialogs name it ("h" or "h:port"; empty for a page of the program's own).
    virtual std::string pageHost() const = 0;
    // The page's address, for the log.
    virtual std::string pageAddress() const = 0;
    // The person chose to end the page's process.
    virtual void endPage() = 0;
  };

  explicit SilentPageQuestion(Page& page);
  // A question still up when its page goes answers nothing.
  ~SilentPageQuestion();
  SilentPageQuestion(const SilentPageQuestion&) = delete;
  SilentPageQuestion& operator=(const SilentPageQuestion&) = delete;

  // The page's process stopped answering (false), or answers again (true).
  void answering(bool answering);
  // The page's process ended: neither the grace nor the question outlives it.
  void forget();
  bool asking() const { return question_ != nullptr; }

 private:
  void ask();
  void answer(AlertView& alert, int64_t index);

  Page& page_;
  // The grace before the question, and the question while it is up.
  foundation::TimerRef timer_;
  std::shared_ptr<AlertView> question_;
  std::shared_ptr<AlertViewDelegate> answer_;
  // Lets a timer or an answer that comes after the question is gone go nowhere.
  std::shared_ptr<SilentPageQuestion*> self_;
};

}  // namespace ui
