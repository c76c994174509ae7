#pragma once

#include <optional>
#include <string>

// The submission upload service. Here: the FTP account the uploads go out with, fetched from the
// "pai" host once a user is signed in. The user name, address and expiry are kept in the user
// defaults (`FTPUserName`, `FTPUrl`, `FTPExpire`); the password goes to the keychain only, and
// never reaches a log.
class FTPService {
 public:
  static constexpr const char* kKeychainService = "com.tolvekasp.tvapp.ftp";
  static constexpr const char* kPasswordAccount = "FTPPassword";

  // The account the FTP request queue uploads with.
  struct Account {
    std::string userName;
    std::string password;
    std::string url;  // "server:port"
  };

  static FTPService& sharedInstance();

  // Fetches the account and keeps it; a refusal or a transport failure is only logged.
  void ftpAccount();

  // The account last received (or stored by an earlier run); none before any.
  std::optional<Account> account() const;
  static std::optional<std::string> storedPassword();

 private:
  FTPService() = default;
  std::optional<Account> account_;
};
