#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The edition configuration: which of the seven editions this is, its keys, its site (or the county
// chosen in its place) and its images. The Info values are read once, when the instance is made.
class ConfigService {
 public:
  static ConfigService& sharedInstance();
  // An instance over given Info values; the shared one reads the main bundle's.
  explicit ConfigService(Json plistInfo);

  const Json& plistInfo() const { return plistInfo_; }

  int32_t getAppType() const;
  // The chosen site when there is one, else the edition's own; sets what isCounty() reports.
  std::string site();
  void setSite(std::optional<std::string> site);
  bool isCounty() const { return county_; }

  // The edition's resource bundle ("<bundle>.bundle" among the resources); null when missing.
  std::shared_ptr<foundation::Bundle> getCurrentBundle() const;
  std::string getCurrentBundleName() const;
  // The edition's pictures are the screen side's (view/common/EditionImages.h makes them): here is
  // what the edition says of them, the named image's name and the files in the order they are tried.
  std::string getCurrentBundleImageName(const std::string& name) const;
  std::vector<std::string> getCurrentBundleFileImagePaths(const std::string& name) const;

  std::optional<std::string> getAppId() const { return value("kAPPID"); }
  std::optional<std::string> getAppDisplyName() const { return value("Bundle display name"); }
  bool isShowWelComePage() const;
  std::optional<std::string> getWebkey() const { return value("kWebkey"); }
  std::optional<std::string> getUserAgent() const { return value("kUserAgent"); }
  std::optional<std::string> getStatisticsKey() const { return value("kStatisticsAppKey"); }
  std::optional<std::string> getEncryptKey() const { return value("kEncryptKey"); }
  std::optional<std::string> getGameKey() const { return value("kGameKey"); }
  std::optional<std::string> getBBSUrl() const { return value("kBBSUrl"); }
  std::optional<std::string> getUrlJumpMatchString() const { return value("kUrlJumpMatchString"); }
  std::optional<std::string> getUrlParamAES128Key() const { return value("kUrlParamAES128Key"); }
  std::optional<std::string> getBBSName() const { return value("kBBSName"); }
  std::optional<std::string> getShareKey() const { return value("shareAppKey"); }
  std::optional<std::string> getweiBoAppKey() const { return value("weiBoAppKey"); }
  std::optional<std::string> getxinLangAppSecret() const { return value("xinLangAppSecret"); }
  std::optional<std::string> getWXAppID() const { return value("WXAppID"); }
  std::optional<std::string> getWebUserAgent() const { return value("webUserAgent"); }
  std::optional<std::string> getJPushKey() const { return value("kJPushKey"); }

  // Settings that were built into the program and are edition settings here, with the same value
  // in every edition: the login scrambler's key.
  std::string getLoginKey() const { return value("kLoginKey").value_or(""); }

  // Any Info value as text; none when missing.
  std::optional<std::string> value(const std::string& key) const;
  // Replaces one Info value (null removes it): the program's flags and environment override the
  // edition's outside addresses this way, before start-up reads them.
  void setValue(const std::string& key, Json value);

 private:
  Json plistInfo_;
  std::optional<std::string> site_;
  bool county_ = false;
};
