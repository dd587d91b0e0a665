// Whole files and folders by Windows path: the tests the start-up makes, the folder scan of the
// settings window, and whole-file rewrites that never lose the old file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::files {

// File attribute bits as the folder scan compares them. Linux keeps no archive or system bit:
// a plain file is "normal" (0), a name starting with a dot is hidden, a file without any write
// permission bit is read-only.
enum Attr : int {
  kAttrNormal = 0,
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrDirectory = 16,
  kAttrArchive = 32,
};

// True when the path names a file that can be opened for reading; a trailing "\" is dropped
// first. A folder, a missing path or an empty one gives false.
bool FileExists(std::string_view path);
// True when the path names an existing folder or file.
bool FolderExists(std::string_view path);

// Makes one folder (its parent must exist; drive C:'s own root is made when missing).
bool MakeFolder(std::string_view path);
// Deletes a file (not a folder). False when it did not exist or could not be deleted.
bool DeleteFile(std::string_view path);

// The attributes of a file or folder (Attr bits), nullopt when it does not exist.
std::optional<int> GetAttr(std::string_view path);

// The names in a folder that match a pattern: `pattern` is a Windows path whose last part may
// hold the wildcards "*" and "?" (letters match either case). Plain files always count; hidden
// ones and folders only when `attr` holds kAttrHidden or kAttrDirectory. Names come back as
// CP932 bytes in the listing's order; a name CP932 cannot hold is left out.
struct Listing {
  std::vector<std::string> names;
  std::string error;  // UTF-8 text for the user when the folder could not be listed
  bool ok() const { return error.empty(); }
};
Listing ListFolder(std::string_view pattern, int attr = kAttrNormal);

// The whole content of a regular file, nullopt when it cannot be read or is longer than
// max_bytes, with the reason in `why` when given. Never waits on a pipe or device. The host
// form reads a megabyte at a time and gives up (nullopt) once `cancelled` turns true.
std::optional<std::string> ReadWholeFile(std::string_view path, size_t max_bytes = size_t{1} << 28,
                                         std::string* why = nullptr);
std::optional<std::string> ReadHostFile(const std::filesystem::path& path, size_t max_bytes = size_t{1} << 28,
                                        std::string* why = nullptr,
                                        const std::atomic<bool>* cancelled = nullptr);

// Replaces the file with `bytes` through a temporary file in the same folder and a rename, so a
// failure leaves the old file as it was; false on failure, with the reason in `why` when given.
// Drive C:'s root is made when missing.
bool ReplaceFile(std::string_view path, std::string_view bytes, std::string* why = nullptr);
bool ReplaceHostFile(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr);

// The text a path that HostPath cannot place gives as its reason.
inline constexpr std::string_view kNoHostPath = "the path names no place on this system";

}  // namespace mv::files
