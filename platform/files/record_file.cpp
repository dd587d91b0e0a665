/*
 * Opens one host file at a time as fixed-length records and reads or writes record n at byte
 * offset (n - 1) * record length with pread and pwrite, retrying interrupted and partial
 * transfers. A file-scope flag is the single slot: a successful Open sets it, Close clears it, and
 * moves hand the descriptor over so only one object ever closes it. Failures reach callers only as
 * nullopt or false; the reason goes to the verbose log. Free helpers read and write little-endian
 * integers and space-filled CP932 text at offsets inside a record string.
 */
#include "platform/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/system/verbose.h"

namespace mv::files {
namespace {

// The program's one file slot.
bool slot_taken = false;

// Returns nullopt_t so each failing check in Open can log and return in one statement.
std::nullopt_t NotOpened(std::string_view path, std::string_view why) {
  VerboseLog("record file not opened: " + ToUtf8(path) + ": " + std::string(why));
  return std::nullopt;
}

}  // namespace

std::optional<RecordFile> RecordFile::Open(std::string_view path, size_t record_length) {
  // Checked before opening, so a refused Open neither creates nor touches the file.
  if (slot_taken) return NotOpened(path, "another record file is open");
  if (record_length == 0) return NotOpened(path, "no record length");
  std::optional<std::filesystem::path> host = HostPath(path);
  if (!host) return NotOpened(path, kNoHostPath);
  int fd = open(host->c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return NotOpened(path, std::strerror(errno));
  struct stat st {};
  // fstat on the descriptor checks the very file opened; the descriptor is closed so it does not
  // leak and the slot stays free.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NotOpened(path, "not a plain file");
  }
  // The slot is taken only after every check has passed.
  slot_taken = true;
  return RecordFile(fd, record_length, ToUtf8(path));
}

void RecordFile::LogFailure(const char* what, int64_t n, int error) const {
  VerboseLog(std::string("record file not ") + what + ": " + path_ + ": record " + std::to_string(n) + ": " +
             (error != 0 ? std::strerror(error) : "the file ended"));
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.fd_), record_length_(other.record_length_), path_(std::move(other.path_)) {
  // The moved-from object then closes nothing and leaves the slot alone when destroyed.
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // With one slot, at most one of the two objects holds a file, so this frees the slot only when
    // this object held it.
    Close();
    fd_ = other.fd_;
    record_length_ = other.record_length_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

RecordFile::~RecordFile() {
  Close();
}

void RecordFile::Close() {
  // A closed or moved-from object does nothing, so an explicit Close followed by destruction is
  // harmless.
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  slot_taken = false;
}

int64_t RecordFile::Length() const {
  struct stat st {};
  // A closed file or failed fstat gives 0, so Count is 0 and Read refuses every n.
  if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

int64_t RecordFile::Count() const {
  // Example: a 100-byte file with 32-byte records holds 3 records; the last 4 bytes are ignored.
  return Length() / static_cast<int64_t>(record_length_);
}

std::optional<std::string> RecordFile::Read(int64_t n) const {
  if (fd_ < 0 || n < 1 || n > Count()) return std::nullopt;
  std::string out(record_length_, '\0');
  size_t got = 0;
  // Example: n = 3 with 32-byte records starts at byte 64.
  off_t at = static_cast<off_t>((n - 1) * static_cast<int64_t>(record_length_));
  while (got < out.size()) {
    ssize_t r = pread(fd_, out.data() + got, out.size() - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    // Zero bytes means the file ended, for instance after shrinking since Count; error 0 logs "the
    // file ended".
    if (r <= 0) {
      LogFailure("read", n, r < 0 ? errno : 0);
      return std::nullopt;
    }
    got += static_cast<size_t>(r);
  }
  return out;
}

bool RecordFile::Write(int64_t n, std::string_view record) {
  if (fd_ < 0 || n < 1 || record.size() != record_length_) return false;
  // Keeps (n - 1) * record_length from overflowing int64_t.
  if (n > (INT64_MAX / static_cast<int64_t>(record_length_))) return false;
  off_t at = static_cast<off_t>((n - 1) * static_cast<int64_t>(record_length_));
  size_t done = 0;
  while (done < record.size()) {
    ssize_t w = pwrite(fd_, record.data() + done, record.size() - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    // A write of zero bytes carries no errno, so EIO gives the log a cause.
    if (w <= 0) {
      LogFailure("written", n, w < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

int16_t GetInt16(std::string_view record, size_t at) {
  // Testing at first keeps size - at from wrapping below zero.
  if (at > record.size() || record.size() - at < 2) return 0;
  auto b = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(record[at + i])); };
  // Example: bytes 0x34 0x12 read as 0x1234.
  return static_cast<int16_t>(b(0) | (b(1) << 8));
}

int32_t GetInt32(std::string_view record, size_t at) {
  if (at > record.size() || record.size() - at < 4) return 0;
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(record[at + i])); };
  return static_cast<int32_t>(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
}

void PutInt16(std::string& record, size_t at, int16_t value) {
  if (at > record.size() || record.size() - at < 2) return;
  auto v = static_cast<uint16_t>(value);
  record[at] = static_cast<char>(v & 0xFF);
  record[at + 1] = static_cast<char>(v >> 8);
}

void PutInt32(std::string& record, size_t at, int32_t value) {
  if (at > record.size() || record.size() - at < 4) return;
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string GetText(std::string_view record, size_t at, size_t width) {
  // substr clips the width at the record's end; at equal to the size gives "".
  if (at > record.size()) return {};
  return std::string(record.substr(at, width));
}

void PutText(std::string& record, size_t at, size_t width, std::string_view cp932) {
  if (at > record.size() || record.size() - at < width) return;
  size_t len = 0;
  while (len < cp932.size()) {
    size_t step = IsLeadByte(static_cast<unsigned char>(cp932[len])) ? 2 : 1;
    // A two-byte character that would cross the width, or a lead byte with no byte after it, is
    // dropped. Example: width 5, one byte plus two two-byte characters stops at 3 bytes and is
    // followed by 2 spaces.
    if (len + step > width || len + step > cp932.size()) break;
    len += step;
  }
  // The replacement is exactly width bytes, so the record keeps its length.
  record.replace(at, width, std::string(cp932.substr(0, len)) + std::string(width - len, ' '));
}

std::string_view TrimSpaces(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

}  // namespace mv::files
