// Random-access files of fixed-length records, and the fields stored in them: little-endian
// integers and fixed-length CP932 text filled up with spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mv::files {

// One open record file. Opening a missing file creates it empty. Only one record file is open at
// a time in the program: Open fails while another one is open. Closed when destroyed.
class RecordFile {
 public:
  static std::optional<RecordFile> Open(std::string_view path, size_t record_length);

  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  size_t RecordLength() const { return record_length_; }
  // The file's length in bytes, and the whole records it holds (a trailing part is ignored).
  int64_t Length() const;
  int64_t Count() const;
  // Record n, counted from 1; nullopt when it is not wholly in the file.
  std::optional<std::string> Read(int64_t n) const;
  // Writes record n (from 1) of exactly RecordLength() bytes; a record past the end lengthens
  // the file (a gap reads as zero bytes).
  bool Write(int64_t n, std::string_view record);
  void Close();

 private:
  RecordFile(int fd, size_t record_length, std::string path)
      : fd_(fd), record_length_(record_length), path_(std::move(path)) {}
  // Tells the verbose log that record n could not be read or written.
  void LogFailure(const char* what, int64_t n, int error) const;
  int fd_ = -1;
  size_t record_length_ = 0;
  std::string path_;  // in UTF-8, for the verbose log
};

// Fields of a record. An offset outside the record reads 0 or "" and writes nothing.
int16_t GetInt16(std::string_view record, size_t at);
int32_t GetInt32(std::string_view record, size_t at);
void PutInt16(std::string& record, size_t at, int16_t value);
void PutInt32(std::string& record, size_t at, int32_t value);
// The raw bytes of a text field.
std::string GetText(std::string_view record, size_t at, size_t width);
// Writes CP932 text left-aligned, filled up with spaces; a longer text is cut, never through
// the middle of a two-byte character.
void PutText(std::string& record, size_t at, size_t width, std::string_view cp932);
// The text without its leading and trailing spaces.
std::string_view TrimSpaces(std::string_view text);

}  // namespace mv::files
