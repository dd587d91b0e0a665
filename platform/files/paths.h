// Windows paths inside the program, host paths outside, the CP932 text of stored files and the
// text of the other Windows code pages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::files {

// The host path of a Windows path (CP932 bytes): C: is the program's own drive, Z: the host's
// root. nullopt for another drive, a relative path or text that is not CP932. "\" and "/" both
// separate; ".." never climbs above the drive's root; "C:name" counts from the drive's root.
std::optional<std::filesystem::path> HostPath(std::string_view windows_path);

// The Windows path (CP932 bytes, "Z:\...") of a host path; nullopt when CP932 cannot hold it
// (or a name holds a "\", which would read back as two names).
std::optional<std::string> WindowsPath(const std::filesystem::path& host_path);

// CP932 bytes to UTF-8 and back. ToUtf8 shows a byte that is not CP932 as U+FFFD; ToCp932
// gives nullopt for text CP932 cannot hold (or that is not UTF-8).
std::string ToUtf8(std::string_view cp932);
std::optional<std::string> ToCp932(std::string_view utf8);
// CP932 bytes to UTF-8, nullopt when a byte sequence is not CP932.
std::optional<std::string> ToUtf8Exact(std::string_view cp932);

// Text in a Windows code page (932, 1252, 949 ..., kMacRoman), cut into its characters: each
// as UTF-8 with the number of bytes it takes. A byte that starts no character of the page, or a
// page iconv does not have, gives U+FFFD for one byte.
constexpr int kMacRoman = 10000;
struct CodePageChar {
  std::string utf8;
  size_t bytes = 0;
};
std::vector<CodePageChar> CodePageChars(std::string_view text, int code_page);

// The path up to its last "\" or ":", without a trailing "\": C:\a\b.jpg gives C:\a, C:\b.jpg
// and C:b.jpg give C:, b.jpg gives "".
std::string GetDirectory(std::string_view path);

// The host folder behind drive C: ($MAROVINTA_C_DRIVE, else $XDG_DATA_HOME/marovinta/c, else
// ~/.local/share/marovinta/c). Not created here.
std::filesystem::path CDriveRoot();

// The program's own writable folder (for the hand-over bitmap), created 0700 when missing:
// $XDG_RUNTIME_DIR/marovinta, else $XDG_CACHE_HOME/marovinta, else ~/.cache/marovinta.
std::filesystem::path ProgramFolder();
// The same folder as a Windows path ("Z:\..."), without a trailing "\"; empty when CP932 cannot
// hold it.
std::string ProgramFolderWindows();

// True when byte b starts a two-byte CP932 character.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace mv::files
