/*
 * Reads an http or https address into normalized parts and writes those parts back as one address.
 * read() trims and checks the text, splits it into authority, path, query and fragment, and passes
 * each to its own helper; the first part that does not read refuses the whole address. hostOf()
 * decides between an IPv6 address, an IPv4 address and a name, and pathOf() resolves dot segments
 * before it escapes. write() only joins the parts, so it depends on the forms read() gives them.
 */
#include "platform/foundation/WebAddress.h"

#include "platform/foundation/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <vector>

namespace foundation {

// Named, not anonymous: the batched build puts this file beside others with helpers of the same names.
namespace web_address_reading {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Maps ASCII letters only, so the result does not depend on the process locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives at least one part, even for empty text, so callers may use back() unchecked. A separator
// at the end adds an empty part: "a." gives "a" and "".
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

// Escapes the bytes an engine escapes in that part of an address; what is escaped already stays.
std::string escaped(std::string_view text, std::string_view alsoEscaped) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x21 || c > 0x7E || alsoEscaped.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One part of an IPv4 address: decimal, octal after a leading "0", hexadecimal after "0x". Values
// past 2^40 are held at that, since no such part fits anyway.
std::optional<uint64_t> ipv4Number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // A bare "0x" has no digits left at this point and reads as 0.
  uint64_t value = 0;
  for (char c : part) {
    unsigned digit;
    if (isDigit(c))
      digit = static_cast<unsigned>(c - '0');
    else if (radix == 16 && lower(c) >= 'a' && lower(c) <= 'f')
      digit = static_cast<unsigned>(lower(c) - 'a' + 10);
    else
      return std::nullopt;
    // Catches 8 and 9 in an octal part: "010" reads as 8, while "08" is refused.
    if (digit >= radix) return std::nullopt;
    // The cap is applied after each digit, so the next product stays near 2^44 and never wraps in
    // 64 bits, however long the part is.
    value = std::min<uint64_t>(value * radix + digit, uint64_t{1} << 40);
  }
  return value;
}

// Whether the engine reads the host as an IPv4 address: its last label is a number.
bool endsInNumber(std::string_view host) {
  auto labels = splitAt(host, '.');
  // One dot at the end is ignored, so "127.0.0.1." is still judged by its "1"; a host that is
  // empty altogether is no number.
  if (labels.back().empty()) {
    if (labels.size() == 1) return false;
    labels.pop_back();
  }
  std::string_view last = labels.back();
  bool digits = !last.empty();
  for (char c : last) digits = digits && isDigit(c);
  // Digits alone are enough, even when they do not read as a number: "1.09" is sent to ipv4Host()
  // and refused there instead of passing as a name.
  return digits || (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') && ipv4Number(last));
}

std::optional<std::string> ipv4Host(std::string_view host) {
  auto parts = splitAt(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = ipv4Number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // Each part but the last stands for exactly one byte.
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last number fills all the bytes the others leave. In "0x7f.1" there are two numbers, so
  // the last may use 8 * (5 - 2) = 24 bits; with four it has 8 bits, and alone it has 32.
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// "[…]" in the engine's writing: lower-case pieces without leading zeros, the first longest run of
// two or more zero pieces as "::".
std::optional<std::string> ipv6Host(std::string_view inside) {
  std::array<unsigned char, 16> bytes{};
  // inet_pton() needs a terminated string, which a view into the address is not, hence the copy.
  if (inet_pton(AF_INET6, std::string(inside).c_str(), bytes.data()) != 1) return std::nullopt;
  std::array<unsigned, 8> pieces{};
  for (size_t i = 0; i < 8; ++i) pieces[i] = (bytes[2 * i] << 8) | bytes[2 * i + 1];
  int compress = -1;
  size_t longest = 1;
  for (size_t i = 0; i < 8;) {
    size_t run = 0;
    while (i + run < 8 && pieces[i + run] == 0) ++run;
    // Starting from 1 and asking for a strictly longer run leaves a single zero piece written out
    // and lets the first of two equal runs win.
    if (run > longest) {
      longest = run;
      compress = static_cast<int>(i);
    }
    i += run ? run : 1;
  }
  std::string out = "[";
  bool skippingZeros = false;
  for (size_t i = 0; i < 8; ++i) {
    if (skippingZeros && pieces[i] == 0) continue;
    skippingZeros = false;
    if (compress == static_cast<int>(i)) {
      // A piece before the run has already written its own colon, so one more completes "::"; only
      // at the very start are both needed. Pieces 1,0,0,0,0,0,0,1 give "1:", then ":", then "1",
      // which is "[1::1]".
      out += i == 0 ? "::" : ":";
      skippingZeros = true;
      continue;
    }
    static constexpr char kLowerHex[] = "0123456789abcdef";
    std::string piece;
    // The test for an empty piece makes the loop run once for a zero, which is then written as
    // "0".
    for (unsigned v = pieces[i]; piece.empty() || v; v >>= 4) piece.insert(piece.begin(), kLowerHex[v & 0xF]);
    out += piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

std::optional<std::string> hostOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return std::nullopt;
    return ipv6Host(text.substr(1, text.size() - 2));
  }
  // The engine reads escapes in a host; a host that is not plain ASCII would need the engine's
  // international-name mapping, which could turn it into another one, so it is not read at all.
  auto decoded = percentUnescape(text);
  if (!decoded || decoded->empty()) return std::nullopt;
  std::string host = lowered(*decoded);
  for (char c : host)
    if (!(isAlpha(c) || isDigit(c) || c == '-' || c == '_' || c == '.')) return std::nullopt;
  // This comes after decoding and lowering, so a number written with escapes or as "0X7F" is
  // recognized as well.
  if (endsInNumber(host)) return ipv4Host(host);
  return host;
}

bool isSingleDot(std::string_view segment) { return segment == "." || lowered(segment) == "%2e"; }

bool isDoubleDot(std::string_view segment) {
  const std::string s = lowered(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

std::string pathOf(std::string_view text) {
  // The path after its first "/" (none at all reads as "/").
  if (!text.empty()) text.remove_prefix(1);
  // Empty text still gives one empty segment, which is what turns a missing path into "/".
  const auto segments = splitAt(text, '/');
  std::vector<std::string> kept;
  for (size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    if (isDoubleDot(segments[i])) {
      // A ".." with nothing left to remove is dropped, so the path never climbs above its root.
      if (!kept.empty()) kept.pop_back();
      // A dot segment at the end leaves an empty one behind to keep the closing slash: "/a/../b/."
      // becomes "/b/".
      if (last) kept.emplace_back();
    } else if (isSingleDot(segments[i])) {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(escaped(segments[i], "\"#<>?^`{}"));
    }
  }
  std::string path;
  for (const auto& segment : kept) path += "/" + segment;
  return path;
}

}  // namespace

std::string write(const WebAddress& a) {
  std::string out = a.scheme + "://" + a.host;
  if (a.port) out += ":" + std::to_string(*a.port);
  // The path needs no separator, since pathOf() begins it with "/".
  out += a.path;
  if (a.query) out += "?" + *a.query;
  if (a.fragment) out += "#" + *a.fragment;
  return out;
}

std::optional<WebAddress> read(std::string_view address) {
  while (!address.empty() && static_cast<unsigned char>(address.front()) <= 0x20) address.remove_prefix(1);
  while (!address.empty() && static_cast<unsigned char>(address.back()) <= 0x20) address.remove_suffix(1);
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7F || c == '\\') return std::nullopt;

  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(address[0])) return std::nullopt;
  WebAddress out;
  out.scheme = lowered(address.substr(0, colon));
  if (out.scheme != "http" && out.scheme != "https") return std::nullopt;
  std::string_view rest = address.substr(colon + 1);
  // The engine skips every slash before the host, however many there are.
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);

  // The first of the three characters ends the authority, so a ":" or "@" in the path, query or
  // fragment is not mistaken for part of it.
  const size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view hostText = authority, portText;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    hostText = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    // Only a port may follow the closing bracket. IPv6 is split here on its own because its colons
    // would mislead the search for a port below.
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) portText = after.substr(1);
  } else if (size_t portAt = authority.find(':'); portAt != std::string_view::npos) {
    hostText = authority.substr(0, portAt);
    portText = authority.substr(portAt + 1);
  }
  auto host = hostOf(hostText);
  if (!host) return std::nullopt;
  out.host = *host;
  // A colon with nothing after it, as in "host:", counts as no port.
  if (!portText.empty()) {
    uint32_t port = 0;
    for (char c : portText) {
      if (!isDigit(c)) return std::nullopt;
      port = port * 10 + static_cast<uint32_t>(c - '0');
      // Tested at each digit, so a long row of digits is refused before the sum can overflow.
      if (port > 65535) return std::nullopt;
    }
    if (port != (out.scheme == "http" ? 80u : 443u)) out.port = static_cast<uint16_t>(port);
  }

  std::optional<std::string_view> fragment;
  // The fragment is cut before the query is sought, because a "?" after the "#" belongs to the
  // fragment.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  std::optional<std::string_view> query;
  if (size_t mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark + 1);
    rest = rest.substr(0, mark);
  }
  out.path = pathOf(rest);
  // A "?" with nothing after it gives an empty query, not a missing one, and write() puts the "?"
  // back. The fragment is treated the same way.
  if (query) out.query = escaped(*query, "\"#<>'");
  if (fragment) out.fragment = escaped(*fragment, "\"<>`");
  return out;
}

}  // namespace web_address_reading

std::string WebAddress::href() const { return web_address_reading::write(*this); }

std::optional<WebAddress> parseWebAddress(std::string_view address) { return web_address_reading::read(address); }

}  // namespace foundation
