#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// Reads JSON text value by value, front to back in one pass, without building a tree: a reader of
// a long reply takes what it keeps straight out of the text, and builds a tree (readValue) only
// for the parts it keeps whole. Nesting is limited to kMaxJsonDepth as the text is read.
//
// It reads a strict part of JSON and stops at anything else: text that is not JSON, nesting past
// the limit, a byte order mark, a number it cannot hold exactly as parseJson would (out of range),
// or a reader's own refusal (fail()). Once stopped, failed() is true and every read answers false
// or nothing, so a reader checks once at the end. What it stops at is never named here: whoever
// needs the reason (or wants the text read anyway) parses it with parseJson, which reads whatever
// this reader reads into the same values.
class JsonReader {
 public:
  enum class Kind { Null, Boolean, Number, String, Array, Object, None };

  explicit JsonReader(std::string_view text) : text_(text) {}

  // The kind of the next value (None when stopped or where no value can start).
  Kind peek();

  // Enters the object or array ahead; false (stopped) when there is none, or when it nests too deep.
  bool enterObject();
  bool enterArray();
  // Moves to the next member of the object entered last and gives its key (valid until the next
  // read); false once the object has ended (it is left) or the reading stopped.
  bool nextMember(std::string_view& key);
  // Moves to the next element of the array entered last; false once the array has ended (it is
  // left) or the reading stopped.
  bool nextElement();

  // Reads the text ahead into `out` (replacing it); false and stops where no text is ahead.
  bool readString(std::string& out);
  // Reads the value ahead, whatever it is, as parseJson would.
  bool readValue(Json& out);
  // Reads over the value ahead.
  bool skipValue();

  // Whether the text ends after the value read (only white space left); stops when it does not.
  bool finish();

  // Where the reading stands in the text: after peek(), the start of the value ahead; after a
  // value is read, its end. A caller keeps the text of a value to read it later.
  size_t offset() const { return at_; }
  std::string_view text() const { return text_; }
  // The caller refuses what it has read: the reading stops here.
  void fail() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  void skipSpace();
  bool enter(char open);
  bool nextItem(char close);
  bool readNumber(Json& out);
  bool readLiteral(std::string_view word);
  bool scanString(std::string& out);
  bool readEscape(std::string& out);
  bool readHex4(uint32_t& out);
  bool stop() {
    failed_ = true;
    return false;
  }

  std::string_view text_;
  size_t at_ = 0;
  bool failed_ = false;
  // Whether each open container has yet to give its first item; its size is the depth.
  std::vector<bool> first_;
  std::string key_;
  std::string skipped_;  // texts read over, so that a key given out stays valid meanwhile
};

}  // namespace foundation
