#pragma once

#include <string>

// The installation's folders. Everything the application writes lives under one home folder:
// Documents/, Library/Caches/, Library/Preferences/ (the user defaults), tmp/ and the keychain.
namespace foundation::paths {

// Sets the home folder and creates its sub-folders. Before any call the home is $TVAPP_HOME, or
// ~/.local/share/tvapp when that is unset. A relative home is taken from the current folder and
// kept absolute.
void setHome(const std::string& home);
const std::string& home();
std::string documents();           // <home>/Documents
std::string caches();              // <home>/Library/Caches
std::string preferences();         // <home>/Library/Preferences
std::string applicationSupport();  // <home>/Library/Application Support
// The temporary folder; its path ends in "/", as callers append file names to it directly.
std::string temporary();
// The application's read-only resources: $TVAPP_RESOURCES, else the source tree's app/resources.
std::string resources();
void setResources(const std::string& folder);
// Where a file missing from the resources is looked for next: the same relative path in the
// pictures the build draws (tools/imagegen), when `path` lies in the built-in resources folder.
// Empty otherwise: a folder a test or an installation chose holds exactly what was put there.
std::string generatedCounterpart(const std::string& path);

// Small file operations with the error handling callers want: never throw.
bool createDirectories(const std::string& path);  // with intermediates; true when it exists after
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
bool readFile(const std::string& path, std::string& out);
// Whether a file written whole is on the disk before the write returns. A note whose loss only
// makes the program take the careful way next time (the store's clean-close note) is not worth
// the wait for the disk, which was most of a program's exit.
enum class Durability { Synced, Unsynced };
// Writes through a temporary file in the same folder and renames it over the target.
bool writeFileAtomically(const std::string& path, const std::string& bytes, int mode = 0644,
                         Durability durability = Durability::Synced);
bool removePath(const std::string& path);  // a file or a folder with its contents
std::string join(const std::string& folder, const std::string& name);

}  // namespace foundation::paths
