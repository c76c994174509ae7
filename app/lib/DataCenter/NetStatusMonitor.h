#pragma once

#include "lib/DataCenter/NotificationNames.h"

#include "platform/foundation/WeakRef.h"

#include <string>

class UserNotice;

namespace net {
class Reachability;
}

// Watches the device's network reachability for the whole process: tells the user when the
// connection drops or falls back to mobile data, keeps the last state in the user defaults under
// NetStatusKey and broadcasts every report as netStatusChangeNotification (object: the state as a
// number, -1 unknown, 0 none, 1 mobile data, 2 Wi-Fi). Main thread only.
class NetStatusMonitor {
 public:
  static constexpr const char* kNetStatusKey = "NetStatusKey";
  static constexpr const char* kNetStatusChangeNotification = notifications::kNetStatusChangeNotification;
  static constexpr const char* kMobileDataMessage = "当前网络为移动数据网络";
  static constexpr const char* kNoNetworkMessage = "网络中断，请检查网络";

  static NetStatusMonitor& sharedInstance();

  // Starts, or restarts, the monitor; each start reports the current state once more.
  void startMonitoring();
  // The reachability monitor, with this monitor's status callback installed.
  net::Reachability& getMonitoringManager();
  // Tells the user through UserNotice (the screen side shows it in the "温馨提示" alert with "好的").
  void showMessage(const std::string& text) const;

 private:
  friend class DataServices;
  explicit NetStatusMonitor(const UserNotice& notices) : notices_(notices) {}
  void report(int status);

  const UserNotice& notices_;

  // The platform's reachability outlives the monitor: a report after the monitor's end is dropped.
  foundation::AliveToken<NetStatusMonitor> alive_{this};
};
