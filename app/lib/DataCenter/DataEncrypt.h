#pragma once

#include "platform/foundation/Json.h"

#include <string>

class ConfigService;

// The request signature and the text scramblers the request layer and the account API rest on.
// Class operations only: the keys are the request context's (RequestContext), one per application
// object.
class DataEncrypt {
 public:
  DataEncrypt() = delete;

  // The request signature: MD5 of the non-empty value texts in ascending key order, followed by the
  // fun key. A dictionary whose texts are all empty, with no fun key, has no signature ("").
  static std::string toStringWithFunKey(const Json& parameters, const std::string& funKey);
  // The text the signature is the MD5 of.
  static std::string signedText(const Json& parameters, const std::string& funKey);
  // The login scramble of a text with the login key (an edition setting of `config`).
  static std::string String2EncryptLogin(const std::string& text, ConfigService& config);
  // The same scramble with the encrypt key.
  static std::string String2Encrypt(const std::string& text, const std::string& encryptKey);
  // The scramble with any key.
  static std::string scramble(const std::string& text, const std::string& key);
  static std::string stringReverse(const std::string& text);
};
