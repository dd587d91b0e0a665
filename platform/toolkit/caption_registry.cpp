/*
 * Keeps a per-user folder of lock files, one per window caption, so that a process can find
 * another live process showing the same caption. Entry creates a file under a temporary name,
 * takes an exclusive flock on it, writes the pid and caption into it, then renames it to a name
 * that starts with the caption's hex prefix. Its destructor unlinks and closes that file.
 * FindOther lists the folder and tries a shared lock on each file that has the prefix. It deletes
 * the files it can lock and compares the full caption held in the rest. Folder picks and checks
 * the directory that both use.
 */
#include "platform/toolkit/caption_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace mv::tk::captions {
namespace {

namespace fs = std::filesystem;

// Caption bytes as hex keep any text (UTF-8, slashes, dots) safe in a file name. Long captions
// are cut; the full caption inside the file decides.
std::string Prefix(std::string_view caption) {
  // Each byte becomes two lowercase hex digits, for at most 80 bytes, so a prefix has at most 163
  // characters; caption "Ab" gives "w-4162.". The trailing dot keeps "Ab" from matching the files
  // of "Abc", whose prefix is "w-416263.".
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "w-";
  for (size_t i = 0; i < caption.size() && i < 80; ++i) {
    const auto b = static_cast<unsigned char>(caption[i]);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  out += '.';
  return out;
}

// A folder of our own: made 0700, and refused when it is a link or someone else's.
bool OwnFolder(const fs::path& dir) {
  ::mkdir(dir.c_str(), 0700);
  // mkdir's result is ignored because the folder may already exist. lstat, not stat, is used so
  // that a symbolic link is never taken for the folder. The folder must also belong to this user
  // and have no group or other permission bits.
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 0077) == 0;
}

// Reads from offset 0 with pread and stops after the first read that takes the text past 4096
// bytes. A longer body is cut, so it cannot equal its caption in FindOther.
std::string ReadAll(int fd) {
  std::string text;
  char buf[512];
  ssize_t n;
  off_t at = 0;
  while ((n = ::pread(fd, buf, sizeof buf, at)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    at += n;
    if (text.size() > 4096) break;
  }
  return text;
}

}  // namespace

// A non-empty XDG_RUNTIME_DIR wins. OwnFolder checks both levels, and any failure gives an empty
// path, which Entry and FindOther treat as no registry.
fs::path Folder() {
  fs::path base;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    base = fs::path(run) / "marovinta";
  } else {
    base = fs::path("/tmp") / ("marovinta-" + std::to_string(::getuid()));
  }
  if (!OwnFolder(base)) return {};
  fs::path dir = base / "windows";
  return OwnFolder(dir) ? dir : fs::path{};
}

Entry::Entry(std::string_view caption, int handle) {
  const fs::path dir = Folder();
  if (dir.empty() || caption.empty()) return;
  // serial is shared by every Entry of the process, so two entries for the same handle still get
  // different names. Together with the pid and handle, it keeps `own` distinct.
  static std::atomic<unsigned> serial{0};
  const std::string own =
      std::to_string(::getpid()) + "." + std::to_string(handle) + "." + std::to_string(serial++);
  // Locked before it gets its searchable name, so no look-up ever sees it unlocked.
  const fs::path temp = dir / ("t-" + own);
  // O_EXCL and O_NOFOLLOW refuse an existing file or link at the temporary name.
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // The pid goes on the first line, followed by the caption bytes unchanged.
  const std::string body = std::to_string(::getpid()) + "\n" + std::string(caption);
  const fs::path final = dir / (Prefix(caption) + own);
  // Any failed step removes the temporary file and leaves the Entry empty, so operator bool is
  // false. rename keeps the same open file, so the lock taken under the temporary name still holds
  // under the final one.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size()) ||
      ::rename(temp.c_str(), final.c_str()) != 0) {
    ::unlink(temp.c_str());
    ::close(fd);
    return;
  }
  fd_ = fd;
  path_ = final;
}

Entry::~Entry() {
  // Only an Entry that got its file has anything to release. Closing the descriptor drops the
  // lock.
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

pid_t FindOther(std::string_view caption) {
  const fs::path dir = Folder();
  if (dir.empty() || caption.empty()) return 0;
  const std::string prefix = Prefix(caption);
  std::error_code ec;
  // An error while listing ends the loop, and the result is then 0.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // rfind at position 0 tests that the name starts with the prefix, so the temporary "t-" files
    // never match.
    if (name.rfind(prefix, 0) != 0) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
      // Nobody holds it: its process is gone.
      ::unlink(it->path().c_str());
      ::close(fd);
      continue;
    }
    const std::string body = ReadAll(fd);
    ::close(fd);
    const size_t nl = body.find('\n');
    // A prefix match is only a candidate. The text after the first newline must equal the whole
    // caption, which separates captions that share their first 80 bytes.
    if (nl == std::string::npos || std::string_view(body).substr(nl + 1) != caption) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(body.substr(0, nl).c_str()));
    // The caller's own pid is skipped, as is a pid that atol reads as zero or less. The first
    // other match is returned.
    if (pid > 0 && pid != ::getpid()) return pid;
  }
  return 0;
}

}  // namespace mv::tk::captions
