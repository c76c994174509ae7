#include "platform/foundation/JsonMask.h"

namespace foundation {

namespace {

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipJsonBlanks(std::string_view text, size_t at) {
  while (at < text.size() && isJsonBlank(text[at])) ++at;
  return at;
}

// Past the closing quote of the JSON text opening at `at` (a quote), or the end of a cut text.
size_t jsonStringEnd(std::string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return text.size();
}

// Past the value starting at `at`: a text, an object or a list as a whole (to the end of a cut
// text), or a bare word (number, true, false, null).
size_t jsonValueEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == '"') return jsonStringEnd(text, at);
  if (text[at] == '{' || text[at] == '[') {
    size_t depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"')
        i = jsonStringEnd(text, i) - 1;
      else if (c == '{' || c == '[')
        ++depth;
      else if ((c == '}' || c == ']') && --depth == 0)
        return i + 1;
    }
    return text.size();
  }
  size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isJsonBlank(text[i])) ++i;
  return i;
}

}  // namespace

std::string maskJsonSecrets(std::string_view in, const SecretKeyTest& isSecret, std::string_view mask) {
  std::string out;
  out.reserve(in.size());
  size_t depth = 0;
  size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    if (c != '"') {
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && depth > 0) --depth;
      out += c;
      ++i;
      continue;
    }
    const size_t end = jsonStringEnd(in, i);
    out.append(in.substr(i, end - i));
    const size_t colon = skipJsonBlanks(in, end);
    const std::string_view key = end - i >= 2 ? in.substr(i + 1, end - i - 2) : std::string_view();
    if (colon < in.size() && in[colon] == ':' && isSecret(key, depth)) {
      const size_t value = skipJsonBlanks(in, colon + 1);
      out.append(in.substr(end, value - end));
      out += '"';
      out += mask;
      out += '"';
      i = jsonValueEnd(in, value);
      continue;
    }
    i = end;
  }
  return out;
}

}  // namespace foundation
