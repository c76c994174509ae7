#include "station/LogMasker.h"

#include "platform/foundation/JsonMask.h"

#include <algorithm>
#include <cctype>

namespace station {

namespace {

// By key, as they come in requests, replies and the kept records.
constexpr std::string_view kSecretNames[] = {
    "auth",         "authcode", "password", "change",     "certify",       "p_u_str", "code", "fre_return_code",
    "ftp_password", "encrypt",  "cookie",   "set-cookie", "authorization",
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A query parameter's name with its escapes read ("au%74h" is "auth").
std::string decodedName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && hexValue(name[i + 1]) >= 0 && hexValue(name[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2]));
      i += 2;
    } else {
      out += name[i] == '+' ? ' ' : name[i];
    }
  }
  return out;
}

}  // namespace

bool LogMasker::isSecret(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(std::begin(kSecretNames), std::end(kSecretNames), lower) != std::end(kSecretNames);
}

std::string LogMasker::maskJson(std::string_view in) {
  return foundation::maskJsonSecrets(
      in, [](std::string_view key, size_t) { return isSecret(key); }, kMask);
}

std::string LogMasker::maskTarget(std::string_view target) {
  const size_t query = target.find('?');
  if (query == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, query + 1));
  std::string_view rest = target.substr(query + 1);
  while (true) {
    const size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const size_t eq = pair.find('=');
    if (eq != std::string_view::npos && isSecret(decodedName(pair.substr(0, eq))))
      out.append(pair.substr(0, eq + 1)).append(kMask);
    else
      out.append(pair);
    if (amp == std::string_view::npos) break;
    out += '&';
    rest = rest.substr(amp + 1);
  }
  return out;
}

}  // namespace station
