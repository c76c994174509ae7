/*
 * Turns the end of a shake into a notification; other motions and events post nothing here.
 */
#include "view/common/CustomWindow.h"

#include "platform/foundation/NotificationCenter.h"

void CustomWindow::motionEnded(ui::EventSubtype motion, const ui::Event& event) {
  if (event.type == ui::EventType::Motion && motion == ui::EventSubtype::MotionShake)
    foundation::NotificationCenter::defaultCenter().post(kShakeEndNotification);
}
