#include "platform/device/Device.h"

namespace device {

Device& Device::current() {
  static Device device;
  return device;
}

void Device::reset() {
  model_ = "iPhone";
  systemName_ = "iPhone OS";
  systemVersion_ = "9.3";
  machine_ = "iPhone8,1";
  vendorIdentifier_ = "6F1C2A4E-3B7D-4E8A-9C21-5D0F7B3A9E64";
  screen_ = ScreenInfo{};
  networkTypeCode_ = 5;
  hasDataNetworkItem_ = true;
}

}  // namespace device
