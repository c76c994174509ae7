#pragma once

#include <string>

class DataServices;

// Applies one successful system configuration, all of it in its constructor: the rolling log file,
// the signing keys, a new start of the network-state monitor, the six service hosts (also trusted
// with the session from then on) and location updates. It is then dropped; it keeps the six final
// addresses only for its description.
class DataCenter {
 public:
  // The folder of the rolling log files: Library/Logs in the home, where the program puts its log.
  static std::string logFolder();

  // The six addresses in the order user, mob, fun, bbs, pai, microlive, applied to the data layer's
  // services of `services`.
  DataCenter(DataServices& services, const std::string& encryptKey, const std::string& gameKey,
             const std::string& userCenterUrl, const std::string& mobServiceUrl, const std::string& funServiceUrl,
             const std::string& bbsServiceUrl, const std::string& shotServiceUrl,
             const std::string& liveImageServiceUrl);

  // "mob:--%@ ;user:--%@;fun:--%@;bbs:--%@;shot:--%@;liveImage:--%@".
  std::string description() const;

  const std::string& mobServiceUrl() const { return mobServiceUrl_; }
  const std::string& userCenterUrl() const { return userCenterUrl_; }
  const std::string& funServiceUrl() const { return funServiceUrl_; }
  const std::string& bbsServiceUrl() const { return bbsServiceUrl_; }
  const std::string& shotServiceUrl() const { return shotServiceUrl_; }
  const std::string& liveImageServiceUrl() const { return liveImageServiceUrl_; }

  // "/" appended when the address does not end with one.
  static std::string withTrailingSlash(const std::string& url);

 private:
  std::string mobServiceUrl_, userCenterUrl_, funServiceUrl_, bbsServiceUrl_, shotServiceUrl_, liveImageServiceUrl_;
};
