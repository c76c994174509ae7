#pragma once

#include "platform/ui/Alert.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace ui {

// The delegate of a question an object puts to the person on an alert: the button tapped goes to
// the object while it lives (through `owner`, a token the object keeps and drops as it goes), and
// nowhere once it has gone, however late the alert is answered.
template <class Owner>
class QuestionAnswer : public AlertViewDelegate {
 public:
  using Answer = void (Owner::*)(AlertView& alert, int64_t index);
  QuestionAnswer(std::weak_ptr<Owner*> owner, Answer answer) : owner_(std::move(owner)), answer_(answer) {}
  void alertViewClickedButtonAtIndex(AlertView& alert, int64_t index) override {
    if (auto owner = owner_.lock()) ((*owner)->*answer_)(alert, index);
  }

 private:
  std::weak_ptr<Owner*> owner_;
  Answer answer_;
};

}  // namespace ui
