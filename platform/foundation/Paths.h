#pragma once

#include <string>

// The installation's folders. Everything the application writes lives under one home folder:
// Documents/, Library/Caches/, Library/Preferences/ (the user defaults), tmp/ and the keychain.
namespace foundation::paths {

// Sets the home folder and creates its sub-folders. Before any call the home is $TVAPP_HOME, or
// ~/.local/share/tvapp when that is unset. A relative home is taken from the current folder and
// kept absolute. From then on the process makes its files 0600 and its folders 0700 (its umask),
// and the home's own folders are 0700: what the program keeps is the reader's alone.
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
// Reads a regular file of at most `limit` bytes. A device, a named pipe or a folder is no file to
// read whole (/dev/zero never ends, a pipe may never be written), and a file larger than the
// limit is not read at all.
enum class ReadProblem { None, Missing, NotAFile, TooLarge };
ReadProblem readRegularFile(const std::string& path, std::string& out, size_t limit);

// Whether a file written whole is on the disk before the write returns. A note whose loss only
// makes the program take the careful way next time (the store's clean-close note) is not worth
// the wait for the disk, which was most of a program's exit.
enum class Durability { Synced, Unsynced };
// Writes through a temporary file in the same folder and renames it over the target; the file gets
// `mode` whatever the umask.
// The bytes are written into a file of no name first (where the file system allows): a process
// ended meanwhile leaves no copy behind.
bool writeFileAtomically(const std::string& path, const std::string& bytes, int mode = 0600,
                         Durability durability = Durability::Synced);
// Removes what writes of `path` left behind when the process ended between naming their temporary
// file and its rename (or, in earlier versions, at any time during the write); answers how many.
// For a start, before anything writes the file: a write under way would lose its temporary file.
size_t removeLeftTemporaries(const std::string& path);
bool removePath(const std::string& path);  // a file or a folder with its contents
// The name a damaged file is kept under for a person to recover from: "<path>.corrupt", or
// "<path>.corrupt.2", ".3" and so on when earlier copies are there, so none is overwritten.
std::string asideName(const std::string& path);
std::string join(const std::string& folder, const std::string& name);

}  // namespace foundation::paths
