#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in the coordinates of the touch's window.
struct Touch {
  Point windowLocation;
  Point previousWindowLocation;
  std::weak_ptr<View> view;  // the view the finger came down on
  std::weak_ptr<Window> window;
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
  double timestamp = 0;

  // The location in a view's coordinates; null: in the window's.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
};

enum class EventType { Touches, Motion, RemoteControl };
enum class EventSubtype { None = 0, MotionShake = 1 };

struct Event {
  EventType type = EventType::Touches;
  EventSubtype subtype = EventSubtype::None;
  double timestamp = 0;
  std::vector<std::shared_ptr<Touch>> touches;
};

}  // namespace ui
