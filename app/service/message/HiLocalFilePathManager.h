#pragma once

#include <string>

// Names of the chat's media files. Fetched and sent media lie directly in the Documents folder and
// records keep only the name; voice recordings go to the temporary folder.
class HiLocalFilePathManager {
 public:
  static HiLocalFilePathManager& sharedInstance();

  // The home folder's "Documents".
  std::string getDocumentsPath() const;
  // getDocumentsPath() + "/" + the name, joined as given.
  std::string getFullPath(const std::string& name) const;
  // "<key>_audio.amf" (voice, WAV or the recorder's CAF: readers go by the content).
  std::string hiMessageAudioFilePath(const std::string& key) const;
  // "<key>_pic.jpg".
  std::string hiMessageImgFilePath(const std::string& key) const;
  // The file address "file://" + the temporary folder's path directly followed by "tmp_<key>.caf".
  std::string hiTempAudioRecordFilePath(const std::string& key) const;

 private:
  friend class RunningServices;
  HiLocalFilePathManager() = default;
};
