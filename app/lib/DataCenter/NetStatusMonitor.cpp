#include "lib/DataCenter/NetStatusMonitor.h"

#include "lib/DataCenter/UserNotice.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

net::Reachability& NetStatusMonitor::getMonitoringManager() {
  auto& manager = net::Reachability::shared();
  // Installed on every use rather than once: the shell and tests put the platform's reachability
  // back to its defaults (dropping its callback), and the next start must still report to us.
  manager.setStatusCallback([monitor = alive_.ref()](int status) {
    if (auto* self = monitor.get()) self->report(status);
  });
  return manager;
}

void NetStatusMonitor::startMonitoring() { getMonitoringManager().startMonitoring(); }

void NetStatusMonitor::showMessage(const std::string& text) const { notices_.message(text); }

void NetStatusMonitor::report(int status) {
  if (status == net::Reachability::ReachableViaWWAN) showMessage(kMobileDataMessage);
  if (status == net::Reachability::NotReachable) showMessage(kNoNetworkMessage);
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setInteger(kNetStatusKey, status);
  defaults.synchronize();
  foundation::NotificationCenter::defaultCenter().post(kNetStatusChangeNotification, status);
}
