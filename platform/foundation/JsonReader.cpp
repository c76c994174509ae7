/*
 * Walks JSON text with one position that moves forward and a stack holding one flag per open
 * container, so callers can pull values out without a tree. peek(), the enter calls and the next
 * calls skip white space and look at one character; the scanners then consume the token and leave
 * the position just past it. A refusal sets a flag that later reads honour, so a failure deep in
 * nested values unwinds as false. Callers enter a container, ask for items until the answer is
 * false, and read or skip each item's value before asking for the next.
 */
#include "platform/foundation/JsonReader.h"

#include "platform/foundation/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace foundation {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the UTF-8 sequence starting at `at` when it is well formed (no overlong forms, no
// surrogates, nothing past U+10FFFF), else 0: the forms the whole parser takes and no others.
size_t utf8Length(std::string_view text, size_t at) {
  // A byte past the end reads as 0, which lies in no accepted range, so a sequence cut off by the
  // end of the text fails without a separate length check.
  auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
  auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
  const unsigned b0 = byte(0);
  // Lead bytes C0 and C1 could only spell ASCII in two bytes, an overlong form, so the range
  // starts at C2.
  if (in(b0, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
  if (in(b0, 0xE0, 0xEF)) {
    // After E0 a second byte below A0 would encode something under U+0800 (overlong); after ED one
    // above 9F would encode a surrogate.
    const unsigned low = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = b0 == 0xED ? 0x9F : 0xBF;
    return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (in(b0, 0xF0, 0xF4)) {
    // The same narrowing for four bytes: F0 needs 90 or more to reach U+10000, and F4 stops at 8F
    // to stay within U+10FFFF.
    const unsigned low = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned high = b0 == 0xF4 ? 0x8F : 0xBF;
    return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

}  // namespace

void JsonReader::skipSpace() {
  while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
}

// Decides by the first character alone, so "tx" still counts as Boolean until readLiteral()
// refuses it. It consumes only white space and does not stop the reader, so it can be asked
// repeatedly.
JsonReader::Kind JsonReader::peek() {
  if (failed_) return Kind::None;
  skipSpace();
  if (at_ >= text_.size()) return Kind::None;
  switch (text_[at_]) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't':
    case 'f': return Kind::Boolean;
    case 'n': return Kind::Null;
    default: return text_[at_] == '-' || isDigit(text_[at_]) ? Kind::Number : Kind::None;
  }
}

bool JsonReader::enter(char open) {
  if (failed_) return false;
  skipSpace();
  if (at_ >= text_.size() || text_[at_] != open) return stop();
  // The depth is counted as the whole parser counts it, so both refuse the same texts.
  if (first_.size() >= kMaxJsonDepth) return stop();
  ++at_;
  // True means the next item comes without a comma before it.
  first_.push_back(true);
  return true;
}

bool JsonReader::enterObject() { return enter('{'); }
bool JsonReader::enterArray() { return enter('['); }

// For "[1,2]" the first call clears the flag and stays at 1, the second consumes the comma, and
// the third takes the bracket and pops the depth. The closing character is tested first so that an
// empty container ends at once. After the comma in "[1,]" this answers true, and the value read
// that follows refuses the bracket.
bool JsonReader::nextItem(char close) {
  if (failed_ || first_.empty()) return stop();
  skipSpace();
  if (at_ >= text_.size()) return stop();
  if (text_[at_] == close) {
    ++at_;
    first_.pop_back();
    return false;
  }
  if (first_.back()) {
    first_.back() = false;
    return true;
  }
  if (text_[at_] != ',') return stop();
  ++at_;
  return true;
}

// Leaves the position just after the colon, where the member's value must be consumed next. The
// key is a view of key_, which a nested object's members overwrite, so copy it before descending.
bool JsonReader::nextMember(std::string_view& key) {
  if (!nextItem('}')) return false;
  skipSpace();
  if (at_ >= text_.size() || text_[at_] != '"') return stop();
  // A key is read into the reader's own buffer, reused from one member to the next.
  if (!scanString(key_)) return false;
  skipSpace();
  if (at_ >= text_.size() || text_[at_] != ':') return stop();
  ++at_;
  key = key_;
  return true;
}

bool JsonReader::nextElement() { return nextItem(']'); }

bool JsonReader::readString(std::string& out) {
  if (peek() != Kind::String) return stop();
  return scanString(out);
}

// Expects the position on the opening quote, which callers check. Unescaped text is copied in
// runs: for ab\ncd it appends "ab", then the decoded newline, then "cd". On failure `out` may hold
// a partial text.
bool JsonReader::scanString(std::string& out) {
  ++at_;  // the opening quote
  out.clear();
  size_t start = at_;
  while (true) {
    if (at_ >= text_.size()) return stop();
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and the control
    // character test would refuse them.
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      out.append(text_.substr(start, at_ - start));
      ++at_;
      return true;
    }
    if (c < 0x20) return stop();  // a control character must be escaped
    if (c == '\\') {
      out.append(text_.substr(start, at_ - start));
      if (!readEscape(out)) return false;
      start = at_;
      continue;
    }
    if (c < 0x80) {
      ++at_;
      continue;
    }
    const size_t length = utf8Length(text_, at_);
    if (!length) return stop();
    at_ += length;
  }
}

// Advances only once all four digits are valid: "00e9" gives 14 * 16 + 9 = 233.
bool JsonReader::readHex4(uint32_t& out) {
  if (at_ + 4 > text_.size()) return stop();
  out = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = text_[at_ + i];
    uint32_t digit;
    if (isDigit(c))
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return stop();
    out = out * 16 + digit;
  }
  at_ += 4;
  return true;
}

bool JsonReader::readEscape(std::string& out) {
  ++at_;  // the backslash
  if (at_ >= text_.size()) return stop();
  const char c = text_[at_++];
  switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return stop();
  }
  uint32_t code = 0;
  if (!readHex4(code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return stop();  // a second half without its first
  if (code >= 0xD800 && code <= 0xDBFF) {
    // A first half of a surrogate pair is followed by its second half, or the text is not JSON.
    if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') return stop();
    at_ += 2;
    uint32_t low = 0;
    if (!readHex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return stop();
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  appendUtf8(out, char32_t(code));
  return true;
}

// Compares only the word's own length, so "nullx" passes here and the x is refused by the next
// step, nextItem() or finish().
bool JsonReader::readLiteral(std::string_view word) {
  if (text_.substr(at_, word.size()) != word) return stop();
  at_ += word.size();
  return true;
}

// Expects a minus sign or a digit at the position, as peek() ensures. The grammar is checked by
// hand first because from_chars accepts forms JSON forbids, such as leading zeros; only then is
// the whole span converted.
bool JsonReader::readNumber(Json& out) {
  const size_t start = at_;
  const bool negative = text_[at_] == '-';
  if (negative) ++at_;
  auto digits = [&] {
    const size_t from = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    return at_ - from;
  };
  const size_t intStart = at_;
  const size_t intDigits = digits();
  // "0" and "-0" pass, while "01", "-01" and a lone minus sign are refused.
  if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0')) return stop();
  bool integral = true;
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    if (digits() == 0) return stop();
    integral = false;
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (digits() == 0) return stop();
    integral = false;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + at_;
  if (integral) {
    // Integers the 64-bit range holds keep their kind as the whole parser gives it: unsigned
    // without a sign, signed with one; larger ones are read as a fraction below, as it reads them.
    if (negative) {
      int64_t value = 0;
      if (auto [end, ec] = std::from_chars(first, last, value); ec == std::errc() && end == last) {
        out = value;
        return true;
      }
    } else {
      // 18446744073709551615 still fits; one more is out of range and falls through to the double
      // below.
      uint64_t value = 0;
      if (auto [end, ec] = std::from_chars(first, last, value); ec == std::errc() && end == last) {
        out = value;
        return true;
      }
    }
  }
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // Out of range either way (an overflow the whole parser refuses, an underflow it rounds): left to it.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return stop();
  out = value;
  return true;
}

// Builds the value in place by recursion, whose depth enter() bounds. After a false answer `out`
// may be partly filled.
bool JsonReader::readValue(Json& out) {
  switch (peek()) {
    case Kind::Null:
      if (!readLiteral("null")) return false;
      out = nullptr;
      return true;
    case Kind::Boolean: {
      const bool value = text_[at_] == 't';
      if (!readLiteral(value ? "true" : "false")) return false;
      out = value;
      return true;
    }
    case Kind::Number: return readNumber(out);
    case Kind::String: {
      std::string text;
      if (!scanString(text)) return false;
      out = std::move(text);
      return true;
    }
    case Kind::Array: {
      if (!enterArray()) return false;
      out = Json::array();
      while (nextElement()) {
        // A null placeholder is added and then filled through back(); the reference stays good
        // because the recursion changes only that element, not this array.
        out.push_back(nullptr);
        if (!readValue(out.back())) return false;
      }
      // nextElement() answers false both at the closing bracket and on a failure; only failed_
      // tells them apart.
      return !failed_;
    }
    case Kind::Object: {
      if (!enterObject()) return false;
      out = Json::object();
      std::string_view key;
      while (nextMember(key)) {
        // A key given twice keeps its last value, as in the whole parser's tree.
        if (!readValue(out[std::string(key)])) return false;
      }
      return !failed_;
    }
    case Kind::None: return stop();
  }
  return stop();
}

// Uses the same scanners as readValue(), so skipped text is checked just as strictly, and a
// malformed or out-of-range value stops the reader here too.
bool JsonReader::skipValue() {
  switch (peek()) {
    case Kind::Null: return readLiteral("null");
    case Kind::Boolean: return readLiteral(text_[at_] == 't' ? "true" : "false");
    case Kind::Number: {
      Json ignored;
      return readNumber(ignored);
    }
    case Kind::String: return scanString(skipped_);
    case Kind::Array: {
      if (!enterArray()) return false;
      while (nextElement())
        if (!skipValue()) return false;
      return !failed_;
    }
    case Kind::Object: {
      if (!enterObject()) return false;
      std::string_view key;
      while (nextMember(key))
        if (!skipValue()) return false;
      return !failed_;
    }
    case Kind::None: return stop();
  }
  return stop();
}

// An open container counts as unfinished even when no text is left.
bool JsonReader::finish() {
  if (failed_) return false;
  skipSpace();
  if (at_ != text_.size() || !first_.empty()) return stop();
  return true;
}

}  // namespace foundation
