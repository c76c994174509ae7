/*
 * Builds names and paths by joining strings only; it neither creates nor checks files, and keys
 * are used as given.
 */
#include "service/message/HiLocalFilePathManager.h"

#include "platform/foundation/Paths.h"

std::string HiLocalFilePathManager::getDocumentsPath() const { return foundation::paths::documents(); }

std::string HiLocalFilePathManager::getFullPath(const std::string& name) const {
  return getDocumentsPath() + "/" + name;
}

std::string HiLocalFilePathManager::hiMessageAudioFilePath(const std::string& key) const { return key + "_audio.amf"; }

std::string HiLocalFilePathManager::hiMessageImgFilePath(const std::string& key) const { return key + "_pic.jpg"; }

std::string HiLocalFilePathManager::hiTempAudioRecordFilePath(const std::string& key) const {
  return "file://" + foundation::paths::temporary() + "tmp_" + key + ".caf";
}
