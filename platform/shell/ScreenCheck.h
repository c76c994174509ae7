#pragma once

#include "platform/ui/Geometry.h"

#include <string>
#include <vector>

namespace shell {

// What a look over the shown windows finds that a person would meet: touch targets they see but
// cannot reach, and where pictures and videos are drawn (a dark picture there is no fault of the
// screen's colours).
struct ScreenCheck {
  // A touch target whose own centre (of the part in sight) a finger cannot reach.
  struct Covered {
    std::string target;   // class and what it shows: Button "体育", Button image=menu_toggle
    ui::Point point;      // where a finger goes, in screen points
    std::string by;       // the view the touch reaches instead
    bool behind = false;  // that view lies behind the target (the touch passed through it)
  };
  // A picture or a video drawn on screen, in screen points.
  struct Area {
    std::string kind;  // "picture" or "video"
    ui::Rect rect;
    std::string view;
  };

  int targets = 0;        // touch targets in sight
  bool alert = false;     // an alert or an action sheet is up: nothing beneath takes touches
  std::string alertText;  // the front alert's title and message
  std::vector<Covered> covered;
  std::vector<Area> areas;
};

// Looks over every shown window as it stands (laid out first). Touch targets are the enabled
// controls, the views with an enabled tap recogniser and the table and collection cells, in sight
// (not hidden, not transparent, at least a quarter of them inside the screen and every clipping
// view around them) and interactive with every view around them, smaller than half the screen (a
// backdrop that closes a pop-up is met around the pop-up). Where a target is is where it is drawn
// (frames, bounds origins and transforms, as in a screen picture). A target counts as covered when
// the window's hit testing takes a touch at the centre of the part in sight to a view that is not
// the target, inside it or around it, unless what it reaches lies in front of the target and draws
// over the whole of it (a screen or a dimmed backdrop laid over it, which a person sees).
ScreenCheck checkScreen();

// The lines the shell prints for a check: "check: N touch targets" (and what an alert over the
// screen says: "; an alert covers the screen: 温馨提示 菜单不存在"), one line per covered target
// ("check: Button \"体育\" at 340,91 is covered by Button image=news_add"), one per picture and
// video area ("check: picture 0 64 375 200 ImageView").
std::string describe(const ScreenCheck& check);

}  // namespace shell
