#pragma once

#include "platform/foundation/Json.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace services {

// The social-sharing client (a stand-in). It keeps its registration, asks the application for the
// native clients and credentials of each active platform, as the real client does, and holds each
// share until tests or the shell deliver its result. Main thread only.
class ShareClient {
 public:
  // Platform numbers of the client.
  enum Platform : int { SinaWeibo = 1, SMS = 19, Copy = 21, WechatSession = 22, WechatTimeline = 23, Wechat = 997 };
  // NoProgram: the system has no program that takes a share to the platform (the desktop: no
  // text messages, no WeChat or Weibo client); the share ends at once.
  enum class State : int { Begin = 0, Success = 1, Fail = 2, Cancel = 3, NoProgram = 4 };

  // Asked once per active platform at registration: the application connects the platform's
  // native client (connectNativeClient) when it has one.
  using ImportHandler = std::function<void(int platform)>;
  // Asked once per active platform at registration: the platform's credentials (null: none).
  using ConfigurationHandler = std::function<Json(int platform)>;
  using StateHandler = std::function<void(State state, const std::string& error)>;

  struct Share {
    int platform;
    Json parameters;
    StateHandler onStateChanged;
  };

  static ShareClient& shared();

  void registerApp(std::string appKey, std::vector<int> activePlatforms, ImportHandler onImport,
                   ConfigurationHandler onConfiguration);
  void connectNativeClient(int platform, std::string client) { nativeClients_[platform] = std::move(client); }
  // Starts a share; its states come later, from deliverResult(), or NoProgram at a later turn of the
  // main run loop where the system has no program for the platform.
  void share(int platform, Json parameters, StateHandler onStateChanged);
  // Whether the system has a program for a platform: the desktop window installs it, as it does the
  // dialer; empty removes it. Without it (the shell, tests) every share waits for deliverResult().
  using Programs = std::function<bool(int platform)>;
  void setPrograms(Programs programs) { programs_ = std::move(programs); }

  // What the client was given.
  bool isRegistered() const { return registered_; }
  const std::string& appKey() const { return appKey_; }
  const std::vector<int>& activePlatforms() const { return activePlatforms_; }
  const std::map<int, std::string>& nativeClientsForTesting() const { return nativeClients_; }
  const std::map<int, Json>& configurationsForTesting() const { return configurations_; }
  const std::deque<Share>& pendingSharesForTesting() const { return pending_; }

  // The other side: the oldest pending share reaches `state`, reported at a later turn of the main
  // run loop. Begin leaves it pending; success, failure and cancel end it. False when none waits.
  bool deliverResult(State state, const std::string& error = {});

 private:
  ShareClient() = default;

  bool registered_ = false;
  std::string appKey_;
  std::vector<int> activePlatforms_;
  std::map<int, std::string> nativeClients_;
  std::map<int, Json> configurations_;
  std::deque<Share> pending_;
  Programs programs_;
};

}  // namespace services
