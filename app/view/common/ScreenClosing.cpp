/*
 * Chooses how to close a screen from its place on the navigation stack.
 */
#include "view/common/ScreenClosing.h"

#include "platform/ui/NavigationController.h"

#include <vector>

void closeScreenThenRun(ui::ViewController& screen, std::function<void()> completion) {
  auto keep = screen.shared_from_this();
  auto* nav = screen.navigationController();
  const auto& stack = nav ? nav->viewControllers() : std::vector<ui::ViewControllerRef>{};
  // Without a navigation controller the stack is empty, so the screen is dismissed as well.
  if (stack.size() < 2)
    screen.dismissViewController(false);
  else if (stack.back().get() == &screen)
    nav->popToViewController(stack[stack.size() - 2].get(), true);
  else
    nav->popViewController(true);
  if (completion) completion();
}
