/*
 * Builds a request signature from parameter values and a key, and scrambles text by interleaving
 * its Base64 form with a digest of a key. The two named scrambles differ only in where their key
 * comes from.
 */
#include "lib/DataCenter/DataEncrypt.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MBBase64Tolve.h"
#include "lib/DataCenter/MD5AdditionTolve.h"

#include <algorithm>

// Only values are joined, with no separator; parameters that are not an object leave just the fun
// key.
std::string DataEncrypt::signedText(const Json& parameters, const std::string& funKey) {
  std::string text;
  if (parameters.is_object())
    for (auto it = parameters.begin(); it != parameters.end(); ++it) text += foundation::jsonText(it.value());
  text += funKey;
  return text;
}

std::string DataEncrypt::toStringWithFunKey(const Json& parameters, const std::string& funKey) {
  return stringFromMD5Tolve(signedText(parameters, funKey)).value_or("");
}

std::string DataEncrypt::scramble(const std::string& text, const std::string& key) {
  const std::string a = base64EncodingTolve(text);
  const size_t length = a.size();
  const std::string h = stringFromMD5Tolve(stringFromMD5Tolve(key).value_or("") + key).value_or("");
  // The modulo 32 indexing below needs a full digest, so a failed one gives "", as does empty
  // Base64.
  if (length == 0 || h.size() != 32) return "";
  const std::string g = stringReverse(h);
  std::string out;
  out.reserve(2 * length);
  // Base64 characters are taken in turn from the front and the back, each followed by a digest
  // character: "abcd" becomes a g0 d h0 b g1 c h1, twice the length.
  for (size_t i = 0; i < length; ++i) {
    if (i % 2 == 0) {
      size_t j = i / 2;
      out += a[j];
      out += g[j % 32];
    } else {
      size_t j = (i - 1) / 2;
      out += a[length - 1 - j];
      out += h[j % 32];
    }
  }
  return out;
}

std::string DataEncrypt::String2EncryptLogin(const std::string& text, ConfigService& config) {
  return scramble(text, config.getLoginKey());
}

std::string DataEncrypt::String2Encrypt(const std::string& text, const std::string& encryptKey) {
  return scramble(text, encryptKey);
}

std::string DataEncrypt::stringReverse(const std::string& text) { return std::string(text.rbegin(), text.rend()); }
