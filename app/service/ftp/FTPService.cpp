#include "service/ftp/FTPService.h"

#include "lib/DataCenter/class/netService/ShotService.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/Keychain.h"

FTPService& FTPService::sharedInstance() {
  static FTPService* instance = new FTPService();
  return *instance;
}

std::optional<std::string> FTPService::storedPassword() {
  return store::Keychain::shared().password(kKeychainService, kPasswordAccount);
}

std::optional<FTPService::Account> FTPService::account() const {
  if (account_) return account_;
  auto& defaults = foundation::UserDefaults::standard();
  auto userName = defaults.stringForKey("FTPUserName");
  auto url = defaults.stringForKey("FTPUrl");
  if (!userName || !url) return std::nullopt;
  return Account{*userName, storedPassword().value_or(""), *url};
}

void FTPService::ftpAccount() {
  ShotService::sharedInstance().requestWithInfo(
      Json::object(), "api/common/ftpaccount", "POST",
      [this](const ResponseModel& response) {
        if (response.code() != 0) {
          foundation::log::error("---- 获取FTP账号失败：code " + std::to_string(response.code()) + " " +
                                 response.message().value_or("") + "----");
          return;
        }
        const Json& data = response.data();
        if (!data.is_object()) {
          foundation::log::error("---- 获取FTP账号失败：the reply carries no account----");
          return;
        }
        Account account;
        account.userName = foundation::jsonString(data, "ftp_username");
        account.password = foundation::jsonString(data, "ftp_password");
        const std::string server = foundation::jsonString(data, "ftp_server");
        const std::string port = data.contains("ftp_port") ? foundation::jsonText(data["ftp_port"]) : "";
        account.url = server + ":" + port;

        auto& defaults = foundation::UserDefaults::standard();
        defaults.setString("FTPUserName", account.userName);
        defaults.setString("FTPUrl", account.url);
        if (auto expire = data.find("ftp_expire"); expire != data.end() && !expire->is_null())
          defaults.setObject("FTPExpire", *expire);
        else
          defaults.removeObjectForKey("FTPExpire");
        // A password an earlier version left in the defaults file does not stay there.
        defaults.removeObjectForKey("FTPPassword");
        defaults.synchronize();
        if (!store::Keychain::shared().setPassword(kKeychainService, kPasswordAccount, account.password))
          foundation::log::error("---- FTP密码未能保存到钥匙串----");
        account_ = std::move(account);
        foundation::log::info("---- 获取FTP账号成功：" + account_->userName + "@" + account_->url + "----");
      },
      [](const std::string& error) { foundation::log::error("---- 获取FTP账号失败：" + error + "----"); });
}
