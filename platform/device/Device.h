#pragma once

#include <memory>
#include <string>

namespace device {

class MessageComposer;

// Facts about the device the application runs on. The defaults describe the device the
// application is tried on here: an "iPhone" with system version "9.3" and a 375×667-point screen at
// scale 2. Tests and the shell change them.
struct ScreenInfo {
  double width = 375;   // points, portrait
  double height = 667;  // points, portrait
  double scale = 2;
};

class Device {
 public:
  static Device& current();

  const std::string& model() const { return model_; }                  // "iPhone"
  const std::string& systemVersion() const { return systemVersion_; }  // "9.3"
  const std::string& machine() const { return machine_; }              // hardware identifier
  const ScreenInfo& screen() const { return screen_; }
  // The data-network type code of the status bar (0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi).
  int networkTypeCode() const { return networkTypeCode_; }
  // Whether the status bar shows a data-network item at all; without one no code can be read.
  bool hasDataNetworkItem() const { return hasDataNetworkItem_; }
  // The identifier shared between applications of one vendor on this device: a random UUID made
  // the first time it is asked for in an installation and kept with the keychain items, so that
  // every later start (and a reinstall that finds the keychain) reads the same one. Push tags,
  // analytics records and session ids carry it.
  const std::string& vendorIdentifier() const;

  void setModel(std::string v) { model_ = std::move(v); }
  void setSystemVersionForTesting(std::string v) { systemVersion_ = std::move(v); }
  void setMachineForTesting(std::string v) { machine_ = std::move(v); }
  void setScreenForTesting(ScreenInfo s) { screen_ = s; }
  void setNetworkTypeCodeForTesting(int code) { networkTypeCode_ = code; }
  void setHasDataNetworkItemForTesting(bool shown) { hasDataNetworkItem_ = shown; }
  // Overrides the identifier for this run (tests, the shell); nothing is stored. An empty one leaves
  // the keychain's.
  void setVendorIdentifierForTesting(std::string v) { vendorIdentifier_ = std::move(v); }
  // Where the identifier is kept among the keychain items.
  static constexpr const char* kIdentifierService = "com.tolvekasp.tvapp.device";
  static constexpr const char* kIdentifierAccount = "deviceIdentifier";
  // A new random (version 4) UUID in upper-case text form.
  static std::string makeIdentifier();

 private:
  // The text-message composer keeps here whether the device can send texts and the one composer on
  // its screen.
  friend class MessageComposer;

  Device() = default;
  std::string model_ = "iPhone", systemName_ = "iPhone OS", systemVersion_ = "9.3", machine_ = "iPhone8,1";
  mutable std::string vendorIdentifier_;  // empty until first asked for
  ScreenInfo screen_;
  int networkTypeCode_ = 5;
  bool hasDataNetworkItem_ = true;
  bool canSendText_ = true;
  std::shared_ptr<MessageComposer> presentedComposer_;
};

}  // namespace device
