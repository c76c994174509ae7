#pragma once

#include "platform/ui/PageHistory.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

class AlertView;
class AlertViewDelegate;

// The question put to the person before a form is sent again (a step back or forward to a form's
// answer, or a reload of it): it holds the engine's step until the person answers, one question at
// a time. Taken down by anything else, it answers nothing: the view that asked says what becomes
// of the step it held.
class ResubmitQuestion {
 public:
  // `answered`: the person's answer, with the step the question held.
  explicit ResubmitQuestion(std::function<void(uint64_t decision, bool send)> answered);
  ~ResubmitQuestion();
  ResubmitQuestion(const ResubmitQuestion&) = delete;
  ResubmitQuestion& operator=(const ResubmitQuestion&) = delete;

  // Shows the question for `decision`. One asked before must have been taken down.
  void ask(uint64_t decision, const WebRequest& asked, bool ofStep);
  // Takes the question down unanswered; the step it held (0: none was held).
  uint64_t takeDown();

  // The engine's step the question holds (0: none).
  uint64_t decision() const { return decision_; }
  // What the held step asks for.
  const WebRequest& asked() const { return asked_; }
  // The step is the program's own back or forward, whose page the person was on stays on show when
  // the answer is no.
  bool ofStep() const { return ofStep_; }

 private:
  void answer(AlertView& alert, int64_t index);

  std::function<void(uint64_t, bool)> answered_;
  std::shared_ptr<AlertView> alert_;
  std::shared_ptr<AlertViewDelegate> delegate_;
  // Lets an answer that comes after this question is gone go nowhere.
  std::shared_ptr<ResubmitQuestion*> self_;
  uint64_t decision_ = 0;
  bool ofStep_ = false;
  WebRequest asked_;
};

}  // namespace ui
