// The settings window's folder scan: the pictures of one folder (not its sub-folders) that the
// picture lists can hold, and the ones they cannot, each with why.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::windows {

// Why a list record (CP932, one 255-byte record a path) or the INI file cannot hold a host path
// of at most `limit` bytes, when it cannot: "Shift_JIS で表せない文字を含みます", "名前に \ を含みます"
// or "ﾊﾟｽが 255 ﾊﾞｲﾄを超えます".
std::optional<std::string_view> Unstorable(const std::filesystem::path& host, size_t limit);

struct FolderScan {
  std::vector<std::string> paths;    // Windows paths (CP932), by extension: bmp, gif, jpg, wmf
  std::vector<std::string> refused;  // "name : why", the names CP932 cannot hold first
};

// Scans a folder given both as a host path and as the Windows path of it. Ordinary files count,
// read-only ones too; hidden files, folders and other extensions do not. `yield` runs after each
// file taken (the window lets pending events run there); `tell` gets each message for the user as
// it arises: a folder that cannot be listed, and more files than a 16-bit count holds, which
// ends the extension under way.
FolderScan ScanPictureFolder(const std::filesystem::path& host, const std::string& folder,
                             const std::function<void()>& yield,
                             const std::function<void(std::string_view)>& tell);

}  // namespace mv::windows
