/*
 * Finds a folder's picture files in two passes. The first walks the host folder with
 * std::filesystem and refuses each bmp, gif, jpg or wmf file that has no Windows path, with
 * Unstorable's reason. The second lists "<folder>\*.<ext>" once per extension, in
 * kPictureExtensions order, through CollectFiles, which appends ordinary files to paths, refuses
 * paths too long for a record, runs yield after each file taken and passes listing errors and
 * overflow to tell.
 */
#include "windows/picture_folder_scan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "engine/settings_store.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"

namespace mv::windows {

namespace {

constexpr std::string_view kNotCp932 = "Shift_JIS で表せない文字を含みます";
constexpr std::string_view kBackslash = "名前に \\ を含みます";
constexpr std::string_view kTooLong = "ﾊﾟｽが 255 ﾊﾞｲﾄを超えます";
constexpr std::string_view kOverflow = "オーバーフローしました。";

// The picture extensions the scan takes, in the order the scans run.
constexpr std::string_view kPictureExtensions[] = {"bmp", "gif", "jpg", "wmf"};

bool HasPictureExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Case is ignored and the dot dropped: ".JPG" lowers to ".jpg", four characters, and matches
  // "jpg"; ".jpeg" matches nothing.
  return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                     [&](std::string_view e) { return ext.size() == e.size() + 1 && ext.substr(1) == e; });
}

// The files of one pattern ("<folder>\*.<ext>").
void CollectFiles(const std::string& pattern, FolderScan& scan, const std::function<void()>& yield,
                  const std::function<void(std::string_view)>& tell) {
  const std::string prefix = files::GetDirectory(pattern) + "\\";
  const files::Listing listing = files::ListFolder(pattern, files::kAttrNormal);
  if (!listing.ok()) {
    tell(listing.error);
    return;
  }
  for (const std::string& name : listing.names) {
    const std::string path = prefix + name;
    // Every ordinary file counts, read-only or not; folders, hidden files and devices do not.
    const std::optional<int> attr = files::GetAttr(path);
    if (!attr || (*attr & (files::kAttrHidden | files::kAttrSystem | files::kAttrDirectory))) continue;
    if (!files::FileExists(path)) continue;
    // A path longer than one list record is refused by name instead of stored.
    if (path.size() > ListRecord::kLength) {
      scan.refused.push_back(files::ToUtf8(name) + " : " + std::string(kTooLong));
      continue;
    }
    // At 32767 paths the rest of this extension is dropped; each later extension then stops at its
    // first qualifying file as well, telling the user again.
    if (scan.paths.size() == static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
      tell(kOverflow);
      return;
    }
    scan.paths.push_back(path);
    yield();
  }
}

}  // namespace

std::optional<std::string_view> Unstorable(const std::filesystem::path& host, size_t limit) {
  // A path that converts can fail only on length; otherwise a backslash inside any component is
  // reported before the CP932 case.
  if (const std::optional<std::string> path = files::WindowsPath(host))
    return path->size() > limit ? std::optional(kTooLong) : std::nullopt;
  for (const auto& part : host)
    if (part.string().find('\\') != std::string::npos) return kBackslash;
  return kNotCp932;
}

FolderScan ScanPictureFolder(const std::filesystem::path& host, const std::string& folder,
                             const std::function<void()>& yield,
                             const std::function<void(std::string_view)>& tell) {
  FolderScan scan;
  // Names CP932 cannot hold never come out of the folder's listing: they are looked for here.
  std::error_code ec;
  // The error_code overloads make an unreadable folder end the walk quietly instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(host, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with('.') || !e.is_regular_file(ec) || !HasPictureExtension(e.path())) continue;
    // WindowsPath has just failed here, so Unstorable answers with its backslash or CP932 reason.
    if (!files::WindowsPath(e.path()))
      scan.refused.push_back(name + " : " + std::string(*Unstorable(e.path(), 0)));
  }
  for (std::string_view ext : kPictureExtensions)
    CollectFiles(folder + "\\*." + std::string(ext), scan, yield, tell);
  return scan;
}

}  // namespace mv::windows
