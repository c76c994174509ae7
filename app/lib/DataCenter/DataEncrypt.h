#pragma once

#include "platform/foundation/Json.h"

#include <string>

class ConfigService;

// The request signing keys and the text scramblers the request layer and the account API rest on.
// Class operations only.
class DataEncrypt {
 public:
  DataEncrypt() = delete;

  // Both keys are "" until the system configuration hands over the edition's values. They are the
  // application object's: a new one starts without keys.
  static void setEncryptkey(const std::string& key);
  static std::string encryptKey();
  static void setFunKey(const std::string& key);
  static std::string funKey();

  // The request signature: MD5 of the non-empty value texts in ascending key order, followed by the
  // fun key. A dictionary whose texts are all empty, with no fun key, has no signature ("").
  static std::string toStringWithFunKey(const Json& parameters);
  // The text the signature is the MD5 of.
  static std::string signedText(const Json& parameters);
  // The login scramble of a text with the login key (an edition setting of `config`).
  static std::string String2EncryptLogin(const std::string& text, ConfigService& config);
  // The same scramble with the current encrypt key.
  static std::string String2Encrypt(const std::string& text);
  // The scramble with any key.
  static std::string scramble(const std::string& text, const std::string& key);
  static std::string stringReverse(const std::string& text);
};
