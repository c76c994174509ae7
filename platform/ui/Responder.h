#pragma once

#include "platform/ui/Event.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ui {

// Anything that takes part in the responder chain: views, screens, windows and the application.
// Objects of this family are made with std::make_shared, so that actions and completions can hold
// them weakly.
class Responder : public std::enable_shared_from_this<Responder> {
 public:
  Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  virtual ~Responder();

  virtual Responder* nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Becomes the one first responder (the previous one resigns first). False when refused.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static Responder* currentFirstResponder();
  // True while the first responder resigns because another responder is becoming first.
  static bool isChangingFirstResponder();

  // Touch and motion events travel up the chain until a responder handles them.
  virtual void touchesBegan(const std::vector<Touch*>& touches, const Event& event);
  virtual void touchesMoved(const std::vector<Touch*>& touches, const Event& event);
  virtual void touchesEnded(const std::vector<Touch*>& touches, const Event& event);
  virtual void touchesCancelled(const std::vector<Touch*>& touches, const Event& event);
  virtual void motionBegan(EventSubtype motion, const Event& event);
  virtual void motionEnded(EventSubtype motion, const Event& event);

  // The class name as the application spells it ("BaseViewController", "Label" for ui::Label).
  virtual std::string className() const;

  template <class T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::weak_ptr<T> weakAs() {
    return sharedAs<T>();
  }

 protected:
  // Called when this responder stops being first responder (after resignFirstResponder agreed).
  virtual void didResignFirstResponder() {}
  virtual void didBecomeFirstResponder() {}

 private:
  friend std::map<std::string, size_t> liveScreens();
  // Every responder is on the list of those alive while it stands (see liveScreens()).
  Responder* livePrevious_ = nullptr;
  Responder* liveNext_ = nullptr;
};

// The views and screens alive now, by class name with how many of each (the application object is
// neither). Screens end with their application object: once its screens have closed, one still
// here is held by something that outlives them (a timer, a reply, a delegate, a cycle), which the
// composition root says as a fault (tests fail on it).
std::map<std::string, size_t> liveScreens();
// The same as one line, for the log or a failure ("AlertView, Label ×2").
std::string describeLiveScreens(const std::map<std::string, size_t>& screens);

// A weak reference to an action's target when it is a responder made by std::make_shared; empty
// otherwise (such targets must outlive the controls and recognisers they act for).
template <class T>
std::weak_ptr<const void> weakTarget(const T* target) {
  if constexpr (std::is_base_of_v<Responder, T>) {
    return std::weak_ptr<const void>(static_cast<const Responder*>(target)->weak_from_this());
  } else {
    return {};
  }
}

// The name of a C++ type as the application spells it: namespaces dropped.
std::string demangledClassName(const std::type_info& type);

}  // namespace ui
