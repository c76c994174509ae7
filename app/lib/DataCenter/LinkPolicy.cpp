#include "lib/DataCenter/LinkPolicy.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/WebAddress.h"

#include <cctype>

namespace {

// The scheme as an engine's address parser takes it: leading and trailing blanks and control
// characters are dropped, tabs and line breaks anywhere are removed, and the scheme is a letter
// followed by letters, digits, '+', '-' or '.', ending at the first ':'. Lower case; empty when
// the address has none.
std::string schemeOf(std::string_view address, std::string* rest = nullptr) {
  size_t begin = 0, end = address.size();
  while (begin < end && static_cast<unsigned char>(address[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(address[end - 1]) <= 0x20) --end;
  std::string cleaned;
  for (size_t i = begin; i < end; ++i)
    if (address[i] != '\t' && address[i] != '\n' && address[i] != '\r') cleaned += address[i];
  const size_t colon = cleaned.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(cleaned[0]))) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(cleaned[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  if (rest) *rest = cleaned.substr(colon + 1);
  return scheme;
}

}  // namespace

LinkPolicy::Kind LinkPolicy::kindOf(std::string_view address) {
  std::string rest;
  const std::string scheme = schemeOf(address, &rest);
  // A web address the engine would read otherwise than the application (another host behind user
  // information or a backslash) or not at all is refused like any other link.
  if (scheme == "http" || scheme == "https") return foundation::parseWebAddress(address) ? Kind::Web : Kind::Refused;
  if (scheme == "tel") return Kind::Phone;
  if (scheme == "about") {
    std::string page;
    for (char c : rest) page += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (page == "blank") return Kind::Blank;
  }
  return Kind::Refused;
}

std::string LinkPolicy::phoneNumberOf(std::string_view address) {
  std::string rest;
  if (schemeOf(address, &rest) != "tel") return {};
  size_t at = 0;
  while (at < rest.size() && rest[at] == '/') ++at;
  // Parameters after the number (";phone-context=…") and anything after '?' or '#' are not dialled.
  const size_t end = rest.find_first_of(";?#", at);
  // A page writes its "+" as "%2B" as often as not: the number is read as the engine would show it.
  const auto written = foundation::percentUnescape(
      std::string_view(rest).substr(at, end == std::string::npos ? std::string::npos : end - at));
  std::string number = written ? dialableNumber(*written) : std::string();
  if (number.empty() || end == std::string::npos || rest[end] != ';') return number;
  // An extension is dialled after a pause, as a dialer writes it ("…,12"); a part of the number no
  // dialer takes (a subaddress, digits after the call is answered) refuses the link rather than
  // dialling a shorter number than the page gave.
  const size_t paramsEnd = rest.find_first_of("?#", end);
  const std::string params =
      rest.substr(end + 1, paramsEnd == std::string::npos ? std::string::npos : paramsEnd - end - 1);
  for (const std::string& param : foundation::split(params, ";")) {
    const size_t eq = param.find('=');
    std::string name = param.substr(0, eq);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "isub" || name == "postd") return {};
    if (name != "ext") continue;
    const auto value = foundation::percentUnescape(eq == std::string::npos ? std::string() : param.substr(eq + 1));
    std::string digits;
    for (char c : value.value_or("")) {
      if (c >= '0' && c <= '9')
        digits += c;
      else if (c != '-' && c != '.' && c != '(' && c != ')')
        return {};
    }
    if (digits.empty() || digits.size() > kMostExtensionDigits || number.find(',') != std::string::npos) return {};
    number += "," + digits;
  }
  return number;
}

std::string LinkPolicy::dialableWithExtension(std::string_view written) {
  const size_t pause = written.find(',');
  if (pause == std::string_view::npos) return dialableNumber(written);
  const std::string number = dialableNumber(written.substr(0, pause));
  const std::string_view extension = written.substr(pause + 1);
  if (number.empty() || extension.empty() || extension.size() > kMostExtensionDigits ||
      extension.find_first_not_of("0123456789") != std::string_view::npos)
    return {};
  return number + "," + std::string(extension);
}

std::string LinkPolicy::dialableNumber(std::string_view written) { return foundation::telephoneNumber(written); }
