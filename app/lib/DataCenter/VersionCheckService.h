#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {
struct HttpResult;
}

class ConfigService;
class RequestContext;
class VersionCheckService;

// The screen side of the update offer: the update alert in a window of its own. Its buttons answer
// the service through onDidTouchSubmit() and onDidTouchCancel().
class VersionCheckPrompt {
 public:
  virtual ~VersionCheckPrompt() = default;
  // Without a cancel title the alert cannot be closed.
  virtual void show(const std::string& title, const std::string& desc, const std::string& submitTitle,
                    const std::optional<std::string>& cancelTitle) = 0;
  virtual bool isShowing() const = 0;
  virtual void dismiss() = 0;
  // The store page of the update, opened outside the program.
  virtual void openStorePage(const std::string& url) = 0;
};

// The update check run once per start, when the start-up view goes away: the maker's system host
// says whether an update is due and whether it is forced ("api/update"), the store lookup gives
// the store's version and page, and when the store holds a newer version the prompt (the screen
// side's update alert) offers it. A forced update leaves the user no way to close it.
class VersionCheckService : public std::enable_shared_from_this<VersionCheckService> {
 public:
  static constexpr const char* kAppUrlKey = "appUrl";
  static constexpr const char* kAlertTitle = "版本更新";
  static constexpr const char* kSubmitTitle = "更新";
  static constexpr const char* kCancelTitle = "关闭";

  // The application's service, made on first use.
  static VersionCheckService& sharedInstance();
  ~VersionCheckService();
  VersionCheckService(const VersionCheckService&) = delete;
  VersionCheckService& operator=(const VersionCheckService&) = delete;

  // The request object for the maker's system host; its base address is the edition setting
  // kMakerHost (with a trailing "/") until someone sets another.
  NetService& netService() { return netService_; }
  // The store lookup's address without its query: the edition setting kStoreLookupUrl unless set.
  void setStoreLookupUrl(std::optional<std::string> url);
  std::string storeLookupUrl() const;

  // Makes the service's prompt (none: the offer is only logged); the composition root's hook
  // (DataServices::setVersionPromptFactory). A factory that cannot make one answers null.
  using PromptFactory = std::function<std::shared_ptr<VersionCheckPrompt>(std::weak_ptr<VersionCheckService>)>;
  // The service of the maker's system host reading the edition's configuration `config`, with its
  // prompt made by `makePrompt` (tests make one of their own the same way).
  static std::shared_ptr<VersionCheckService> create(ConfigService& config, RequestContext& requests,
                                                     const PromptFactory& makePrompt);
  // The application's screens are closing: the alert goes with them, and the offer is not made
  // again by this service.
  void letPromptGo();
  // The prompt until the user has closed it in this run.
  std::shared_ptr<VersionCheckPrompt> prompt() const { return prompt_; }
  bool isforceCheckVersion() const { return isforceCheckVersion_; }
  const std::string& trackViewUrl() const { return trackViewUrl_; }

  // Runs the check. Every failure (transport, a non-zero code, a reply of the wrong shape, a
  // lookup without results) ends it without a message.
  void checkVersion();

  // The prompt's buttons: the store page opens (the prompt stays up when the update is forced);
  // the offer is not made again in this run.
  void onDidTouchSubmit();
  void onDidTouchCancel();

  // Version texts compared part by part ("." separated), each part read as a whole number (its
  // leading digits; 0 without any), missing parts as 0: "1.2.1" < "1.3", "2.0" > "1.9.9",
  // "1.2" == "1.2.0". Answers -1, 0 or 1.
  static int compareVersions(const std::string& a, const std::string& b);
  // Whether the store's version is newer than the one running.
  static bool isUpdateOffered(const std::string& local, const std::string& store);

 private:
  VersionCheckService(ConfigService& config, RequestContext& requests);
  void lookUpStore(const std::string& desc);
  void lookupFinished(const net::HttpResult& result, const std::string& desc);

  ConfigService& config_;
  NetService netService_;
  // The store lookup in flight; it ends with the service.
  net::RequestHandle storeLookup_;
  std::shared_ptr<VersionCheckPrompt> prompt_;
  bool isforceCheckVersion_ = false;
  std::string trackViewUrl_;
  std::optional<std::string> storeLookupUrl_;
};
