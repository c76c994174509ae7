#pragma once

#include "platform/foundation/Json.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/Result.h"
#include "platform/store/Value.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// The file beside a store that keeps the changes a save could not write (the store's path, then
// "-unsaved"), and the room set aside for it (the store's path, then "-room").
//
// The changes are kept when the disk is full, the one time a new file cannot be written. So the
// room is made in advance, while there is room: a file of kRoomBytes whose blocks are taken at once.
// Kept changes are written into it in place, which needs no new block, and it is then renamed to
// the kept-changes file (a new name in the same folder). A kept-changes file made from the room is
// written in place again the next time. What does not fit is written as a new file, which a full
// disk refuses: the store then keeps what fits the room, and tells beforehand (room()) so that the
// person hears it while the text is still on the screen. A run that ends between the write into the
// room and its rename leaves the changes whole in the room: read() takes them from there.
//
// The file holds one JSON text. Written from the room it starts with a line "kept <length>
// <checksum>" and the rest of the room follows the text; a file written whole (as earlier versions
// wrote it) is the text alone. A file whose line, length or checksum is wrong (a write cut short)
// is damaged.
class UnsavedChanges {
 public:
  // What the room holds: the JSON of the changes (texts as hexadecimal, so a typed character takes
  // two to six bytes), some 80 chat texts of a screen's length, or one manuscript of 40,000
  // characters. A person does not type more than that on a disk that stays full.
  static constexpr size_t kRoomBytes = 256 * 1024;

  explicit UnsavedChanges(std::string storePath);

  const std::string& path() const { return path_; }
  const std::string& roomPath() const { return roomPath_; }

  // Makes the room where neither it nor a kept-changes file is there, while the disk has room
  // for it; nothing when it has not (room() then answers 0 until it is made).
  void setAsideRoom();
  // How many bytes of changes can be kept without a new block of the disk: what the larger of the
  // kept-changes file and the room holds, whatever its size, by the rule write() keeps by.
  size_t room() const;
  // The longest text a file of `fileBytes` holds with its first line.
  static size_t textRoom(size_t fileBytes);
  bool fitsInRoom(size_t bytes) const { return bytes <= room(); }

  enum class Found { Nothing, Kept, Damaged };
  // Reads the kept changes into `text`; a room that holds them whole becomes the kept-changes file.
  // A file remove() emptied and had not yet made room again is room again, not damage.
  Found read(std::string& text);
  // Keeps `text` (in the room when it fits, else in a new file). Fails when neither can be written.
  Result<void> write(const std::string& text);
  // The changes are in the store now: the file goes (false when it could not).
  bool remove();
  // A damaged file is moved aside (kept for a person to look at); answers where.
  std::string moveAside();

  // A row's values as the file keeps them: by field name, each with its kind, texts as hexadecimal
  // (a text field may hold bytes that are not UTF-8, which JSON text cannot carry); unset ones left out.
  static Json rowJson(const EntityDescription& entity, std::span<const Value> values);
  // The values of such a row in the entity's order: a field it lacks or holds of another kind is unset.
  static std::vector<Value> rowValues(const EntityDescription& entity, const Json& row);
  // A short digest of such a row, to tell whether the file still holds it as it was.
  static std::string rowDigest(const EntityDescription& entity, std::span<const Value> values);
  // A short digest of a text, to tell it again.
  static std::string textDigest(std::string_view text);

 private:
  std::string path_;
  std::string roomPath_;
};

}  // namespace store
