#include "platform/device/Device.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/store/Keychain.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <random>

namespace device {

// The device belongs to the application object: a new run of the application (a test case, a
// restart played by a test) meets the device as it is when nothing has changed it, and reads its
// identifier from the keychain again.
Device& Device::current() {
  return foundation::ServiceHost::current().service<Device>([] { return std::unique_ptr<Device>(new Device()); });
}

}  // namespace device

namespace device {

namespace {

// A kept identifier is used only when it still has the form this installation wrote.
bool isIdentifier(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

std::string Device::makeIdentifier() {
  std::random_device source;  // the system's random source, not a seeded sequence
  std::array<unsigned char, 16> bytes;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t word = source();
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

const std::string& Device::vendorIdentifier() const {
  if (!vendorIdentifier_.empty()) return vendorIdentifier_;
  auto& keychain = store::Keychain::shared();
  if (auto kept = keychain.password(kIdentifierService, kIdentifierAccount); kept && isIdentifier(*kept)) {
    vendorIdentifier_ = *kept;
    return vendorIdentifier_;
  }
  // A damaged keychain was moved aside: the identifier it still shows stays the device's, so the
  // station and the push service know this device as before.
  if (auto salvaged = keychain.salvagedPassword(kIdentifierService, kIdentifierAccount);
      salvaged && isIdentifier(*salvaged))
    vendorIdentifier_ = *salvaged;
  else
    vendorIdentifier_ = makeIdentifier();
  // Without the keychain the identifier still serves this run; the next start makes another.
  if (!keychain.setPassword(kIdentifierService, kIdentifierAccount, vendorIdentifier_))
    foundation::log::error("the device identifier could not be kept; it lasts for this run only");
  return vendorIdentifier_;
}

}  // namespace device
