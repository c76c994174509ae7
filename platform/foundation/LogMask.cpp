#include "platform/foundation/LogMask.h"

#include <algorithm>
#include <cctype>

namespace foundation {

namespace {

// By key, as they come in requests, replies, pages' addresses and the station's records. The
// reader's own whereabouts are among them: a street address, a postcode and a telephone number (a
// prize claim's, the address book's) stay out of the log, as the log outlives the request.
constexpr std::string_view kSecretNames[] = {
    "auth",         "authcode", "password", "change",     "certify",       "p_u_str", "code",   "fre_return_code",
    "ftp_password", "encrypt",  "cookie",   "set-cookie", "authorization", "address", "mobile", "phone",
    "telephone",    "tel",      "postcode", "post_code",
};

// The address book's actions ("address/add", "address/ls", …), under whatever host path.
constexpr std::string_view kAddressBookPath = "address/";
// The recipient of an address, as the address book's requests and replies name them.
constexpr std::string_view kRecipientName = "name";

// The digest that signs a page's address for the signed-in user: with the user's id and the time
// beside it, it opens the page as that user.
constexpr std::string_view kAddressDigest = "k";

int maskHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A query parameter's name with its escapes read.
std::string nameAsRead(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && maskHexDigit(name[i + 1]) >= 0 && maskHexDigit(name[i + 2]) >= 0) {
      out += static_cast<char>(maskHexDigit(name[i + 1]) * 16 + maskHexDigit(name[i + 2]));
      i += 2;
    } else {
      out += name[i] == '+' ? ' ' : name[i];
    }
  }
  return out;
}

}  // namespace

bool isLogSecret(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(std::begin(kSecretNames), std::end(kSecretNames), lower) != std::end(kSecretNames);
}

bool isAddressBookAction(std::string_view action) {
  action = action.substr(0, action.find_first_of("?#"));
  for (size_t at = action.find(kAddressBookPath); at != std::string_view::npos;
       at = action.find(kAddressBookPath, at + 1))
    if (at == 0 || action[at - 1] == '/') return true;
  return false;
}

bool isLogSecretIn(std::string_view action, std::string_view name) {
  if (isLogSecret(name)) return true;
  if (name.size() != kRecipientName.size() || !isAddressBookAction(action)) return false;
  return std::equal(name.begin(), name.end(), kRecipientName.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string maskAddressSecrets(std::string_view address) {
  const size_t start = address.find_first_of("?#");
  if (start == std::string_view::npos) return std::string(address);
  const std::string_view path = address.substr(0, start);
  std::string out(path);
  size_t at = start;
  // Each pair runs from its separator ("?", "&" or "#") to the next one.
  while (at < address.size()) {
    out += address[at];
    const size_t end = std::min(address.find_first_of("&#", at + 1), address.size());
    const std::string_view pair = address.substr(at + 1, end - at - 1);
    const size_t eq = pair.find('=');
    const std::string name = eq == std::string_view::npos ? std::string() : nameAsRead(pair.substr(0, eq));
    if (eq != std::string_view::npos && (isLogSecretIn(path, name) || name == kAddressDigest || name == "K"))
      out.append(pair.substr(0, eq + 1)).append(kLogMask);
    else
      out.append(pair);
    at = end;
  }
  return out;
}

}  // namespace foundation
