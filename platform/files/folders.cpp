/*
 * Maps Windows paths onto the host through HostPath and then does the work with POSIX calls: file
 * and folder tests, making a folder, deleting a file, reading attributes, wildcard folder
 * listings, whole-file reads and whole-file rewrites. Each public routine converts the path first,
 * and a path HostPath cannot place fails at once. Fd closes the descriptor on every return path.
 * ListFolder filters readdir entries through WildcardMatch and AttrOf, converts the names to CP932
 * and sorts them with NameLess. ReplaceHostFile writes a temporary file beside the target and
 * renames it over the target.
 */
#include "platform/files/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/paths.h"

namespace mv::files {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Drive C: always has its root, as a Windows drive does.
void MakeDriveRoot(std::string_view path) {
  // Only C: paths get this. Errors are swallowed here, so the mkdir or mkstemp that follows is the
  // call that reports a failure.
  if (path.size() >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':') {
    std::error_code ec;
    fs::create_directories(CDriveRoot(), ec);
  }
}

// Owns one descriptor, with -1 meaning none. release() hands it back so that a caller can close it
// itself and check what close returns.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Length in bytes of the UTF-8 character that starts with b (1 for a stray byte).
size_t CharLength(unsigned char b) {
  // Bytes 0x80 to 0xBF are continuation bytes; they fall through and count as 1.
  if (b >= 0xF0 && b <= 0xF7) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" any run of characters, "?" one character; letters of either case match.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // This is a backtracking matcher. star_p is the pattern position just after the last "*", and
  // star_n is how far into the name that star reaches. On a mismatch the star takes one more
  // character and matching starts again. For example, "*.jpg" against "a.jpg" first fails "."
  // against "a", then the star takes "a" and the rest matches.
  size_t p = 0, n = 0;
  size_t star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_n = n;
      continue;
    }
    if (p < pattern.size()) {
      size_t len = CharLength(static_cast<unsigned char>(name[n]));
      // A multi-byte character cut off at the end of the name is clamped, so the compare never
      // reads past the name.
      len = std::min(len, name.size() - n);
      if (pattern[p] == '?') {
        p += 1;
        n += len;
        continue;
      }
      size_t plen = CharLength(static_cast<unsigned char>(pattern[p]));
      // A pattern character matches only a name character of the same byte length. Fold changes
      // ASCII letters only, so bytes of multi-byte characters must be equal.
      if (plen == len && p + plen <= pattern.size()) {
        bool same = true;
        for (size_t i = 0; i < len; ++i) same = same && Fold(pattern[p + i]) == Fold(name[n + i]);
        if (same) {
          p += len;
          n += len;
          continue;
        }
      }
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p;
    // The star takes one whole character. star_n is at most n here, so name[star_n] is in range.
    star_n += CharLength(static_cast<unsigned char>(name[star_n]));
    n = star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int AttrOf(const fs::path& path, const struct stat& st) {
  int attr = kAttrNormal;
  if (S_ISDIR(st.st_mode)) attr |= kAttrDirectory;
  std::string name = path.filename().native();
  // A dot-name other than "." and ".." counts as hidden.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  if ((st.st_mode & 0222) == 0) attr |= kAttrReadOnly;  // no write bit for anyone, as chmod a-w
  return attr;
}

// Names sorted as the user sees them: letters without case, then bytes.
bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // Names that are equal apart from case fall back to a byte compare, so the order is fixed:
  // "Readme" sorts before "readme".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

bool FileExists(std::string_view path) {
  // Only one trailing "\" is dropped. A path still ending in a separator after that names a folder
  // and gives false.
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  std::optional<fs::path> host = HostPath(path);
  if (!host || path.empty() || IsSeparator(path.back())) return false;
  // O_NONBLOCK keeps the open from waiting on a FIFO or device. The file must also be readable.
  Fd fd(open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat st {};
  return fstat(fd.get(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(std::string_view path) {
  std::optional<fs::path> host = HostPath(path);
  if (!host) return false;
  struct stat st {};
  // stat succeeds for any kind of entry, so a plain file counts too.
  return stat(host->c_str(), &st) == 0;
}

bool MakeFolder(std::string_view path) {
  std::optional<fs::path> host = HostPath(path);
  if (!host) return false;
  MakeDriveRoot(path);
  // Makes one level only. The mode is reduced by the umask.
  return mkdir(host->c_str(), 0777) == 0;
}

bool DeleteFile(std::string_view path) {
  std::optional<fs::path> host = HostPath(path);
  if (!host) return false;
  struct stat st {};
  // lstat is used, so a symbolic link is unlinked itself and its target is left alone.
  if (lstat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(host->c_str()) == 0;
}

std::optional<int> GetAttr(std::string_view path) {
  std::optional<fs::path> host = HostPath(path);
  struct stat st {};
  if (!host || stat(host->c_str(), &st) != 0) return std::nullopt;
  return AttrOf(*host, st);
}

Listing ListFolder(std::string_view pattern, int attr) {
  Listing out;
  std::optional<fs::path> host = HostPath(pattern);
  if (!host) {
    out.error = "パスが見つかりません。";
    return out;
  }
  fs::path folder = *host;
  std::string mask = "*";
  // A pattern that ends in a separator lists the whole folder. Otherwise the last part is either a
  // mask or a plain name.
  if (!pattern.empty() && !IsSeparator(pattern.back()) && host->has_filename() && host->filename() != "/") {
    std::string last = host->filename().native();
    if (last.find_first_of("*?") != std::string::npos) {
      mask = last;
      folder = host->parent_path();
    } else {
      // A plain name: the listing gives that one name when it exists.
      struct stat st {};
      // A folder of that name counts only when attr asks for folders. The hidden filter is not
      // applied on this path.
      if (stat(host->c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || (attr & kAttrDirectory))) {
        if (std::optional<std::string> cp = ToCp932(last)) out.names.push_back(*cp);
      }
      return out;
    }
  }
  // "*.*" becomes "*", so names without a dot match as well.
  if (mask == "*.*") mask = "*";
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    out.error = std::strerror(errno);
    return out;
  }
  std::vector<std::string> found;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(mask, name)) continue;
    struct stat st {};
    // An entry that cannot be stat'ed, such as a dangling link, is skipped.
    if (stat((folder / name).c_str(), &st) != 0) continue;
    int a = AttrOf(folder / name, st);
    if ((a & kAttrDirectory) && !(attr & kAttrDirectory)) continue;
    if ((a & kAttrHidden) && !(attr & kAttrHidden)) continue;
    if (std::optional<std::string> cp = ToCp932(name)) found.push_back(std::move(*cp));
  }
  closedir(dir);
  // readdir gives no fixed order, so the names are sorted here, and after conversion they are
  // CP932 bytes.
  std::sort(found.begin(), found.end(), NameLess);
  out.names = std::move(found);
  return out;
}

std::optional<std::string> ReadHostFile(const fs::path& path, size_t max_bytes, std::string* why,
                                        const std::atomic<bool>* cancelled) {
  auto fail = [why](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  // O_NONBLOCK lets a FIFO open without waiting. The S_ISREG test below then rejects it.
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a plain file");
  if (static_cast<uint64_t>(st.st_size) > max_bytes)
    return fail("larger than " + std::to_string(max_bytes) + " bytes");
  // The string grows a chunk at a time, so its pages are touched (zeroed) only as they are read.
  constexpr size_t kChunk = size_t{1} << 20;
  const auto size = static_cast<size_t>(st.st_size);
  std::string data;
  data.reserve(size);
  size_t got = 0;
  while (got < size) {
    // Cancellation is checked once per megabyte chunk.
    if (cancelled && cancelled->load(std::memory_order_relaxed)) return fail("cancelled");
    data.resize(std::min(size, got + kChunk));
    // Reads at most size bytes, so a file that grew after fstat is cut at its old length.
    ssize_t r = read(fd.get(), data.data() + got, data.size() - got);
    // An interrupted read is retried.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  data.resize(got);  // a file that shrank while being read
  return data;
}

std::optional<std::string> ReadWholeFile(std::string_view path, size_t max_bytes, std::string* why) {
  std::optional<fs::path> host = HostPath(path);
  if (!host) {
    if (why) *why = kNoHostPath;
    return std::nullopt;
  }
  return ReadHostFile(*host, max_bytes, why);
}

bool ReplaceHostFile(const fs::path& path, std::string_view bytes, std::string* why) {
  if (!path.has_filename()) {
    if (why) *why = "the path names a folder";
    return false;
  }
  // The temporary file sits in the target's own folder under a dot-name, so the rename stays on
  // one filesystem.
  std::string tmpl = (path.parent_path() / ("." + path.filename().native() + ".XXXXXX")).native();
  Fd fd(mkstemp(tmpl.data()));
  if (fd.get() < 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  struct stat old {};
  mode_t mode;
  // mkstemp creates the file as 0600. It is given the old file's mode or, for a new file, 0666
  // reduced by the umask. umask can only be read by setting it, so it is set and restored.
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  int error = 0;  // the first failure's
  bool ok = fchmod(fd.get(), mode) == 0;
  if (!ok) error = errno;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t w = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      // A write that returns 0 is taken as EIO so the loop cannot spin forever.
      error = w < 0 ? errno : EIO;
    } else {
      done += static_cast<size_t>(w);
    }
  }
  // release keeps Fd from closing the descriptor a second time. A failing close also counts, since
  // a write error can show up only then.
  if (close(fd.release()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(tmpl.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    // On any failure the temporary file is removed and the old file stays as it was.
    unlink(tmpl.c_str());
    if (why) *why = std::strerror(error);
  }
  return ok;
}

bool ReplaceFile(std::string_view path, std::string_view bytes, std::string* why) {
  std::optional<fs::path> host = HostPath(path);
  if (!host) {
    if (why) *why = kNoHostPath;
    return false;
  }
  // Only the drive root is made; the folders below it must already exist.
  MakeDriveRoot(path);
  return ReplaceHostFile(*host, bytes, why);
}

}  // namespace mv::files
