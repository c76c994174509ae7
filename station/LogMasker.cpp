#include "station/LogMasker.h"

#include <algorithm>
#include <cctype>

namespace station {

namespace {

// By key, as they come in requests, replies and the kept records.
constexpr std::string_view kSecretNames[] = {
    "auth",         "authcode", "password", "change",     "certify",       "p_u_str", "code", "fre_return_code",
    "ftp_password", "encrypt",  "cookie",   "set-cookie", "authorization",
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

// Past the closing quote of the JSON text opening at `at`, or the end of a cut text.
size_t stringEnd(std::string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return text.size();
}

// Past the value starting at `at`: a text, an object or list as a whole, or a bare word.
size_t valueEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == '"') return stringEnd(text, at);
  if (text[at] == '{' || text[at] == '[') {
    size_t depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"')
        i = stringEnd(text, i) - 1;
      else if (c == '{' || c == '[')
        ++depth;
      else if ((c == '}' || c == ']') && --depth == 0)
        return i + 1;
    }
    return text.size();
  }
  size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isBlank(text[i])) ++i;
  return i;
}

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
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '"') {
      out += in[i++];
      continue;
    }
    const size_t end = stringEnd(in, i);
    out.append(in.substr(i, end - i));
    const size_t colon = skipBlanks(in, end);
    const std::string_view key = end - i >= 2 ? in.substr(i + 1, end - i - 2) : std::string_view();
    if (colon < in.size() && in[colon] == ':' && isSecret(key)) {
      const size_t value = skipBlanks(in, colon + 1);
      out.append(in.substr(end, value - end));
      out += '"';
      out += kMask;
      out += '"';
      i = valueEnd(in, value);
      continue;
    }
    i = end;
  }
  return out;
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
