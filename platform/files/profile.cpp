/*
 * Reads and writes keys in INI-style profile files of CP932 text. ReadProfileString reads the
 * whole file, splits it into lines and uses Find to locate the section and key; it returns the
 * key's value or the default. WriteProfileString checks the names, loads the old text and then
 * replaces the key's line, inserts the entry into the section or appends a new section. It writes
 * all lines back with CRLF endings through ReplaceFile. Both routines match names without case,
 * and Find searches only the first section of a given name.
 */
#include "platform/files/profile.h"

#include <optional>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/system/verbose.h"

namespace mv::files {
namespace {

// 16 MiB is the largest profile accepted.
constexpr size_t kMaxProfileBytes = size_t{1} << 24;

std::string_view Trim(std::string_view s) {
  // Only spaces and tabs are trimmed; a blank line becomes empty.
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Compares names without case for single-byte letters; the second byte of a two-byte CP932
// character is compared as it is.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    // Both bytes of a two-byte character must be equal; only ASCII letters ignore case.
    if (IsLeadByte(x)) {
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Accepts LF or CRLF. A final line break adds no empty line, and empty text gives no lines. The
// views point into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The section name of a "[...]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // Without a "]" the name runs to the end of the line: "[Main" gives "Main".
  return Trim(line.substr(0, line.find(']')));
}

std::string_view KeyOf(std::string_view line) {
  // A line without "=" is all key.
  return Trim(line.substr(0, line.find('=')));
}

std::string_view ValueOf(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view v = Trim(line.substr(eq + 1));
  // One pair of matching quotes is stripped: "a b" in double quotes gives a b.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

struct Place {
  size_t section_line = std::string_view::npos;  // the header of the section
  size_t key_line = std::string_view::npos;      // the key's line in it
  // This points just after the section's last non-blank line. For "[A]", "x=1", "", "[B]" it is 2,
  // so the blank line stays before "[B]".
  size_t insert_at = 0;                          // where a new key of the section goes
};

Place Find(const std::vector<std::string_view>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<std::string_view> name = SectionOf(lines[i]);
    if (!name) continue;
    if (place.section_line != std::string_view::npos) break;  // the section has ended
    if (!SameName(*name, section)) continue;
    place.section_line = i;
    place.insert_at = i + 1;
    for (size_t j = i + 1; j < lines.size() && !SectionOf(lines[j]); ++j) {
      if (Trim(lines[j]).empty()) continue;
      place.insert_at = j + 1;
      // Lines starting with ";" are comments. The first matching key wins.
      if (place.key_line == std::string_view::npos && lines[j].front() != ';' &&
          SameName(KeyOf(lines[j]), key))
        place.key_line = j;
    }
    // Only the first section of that name is searched; a later duplicate is ignored.
    break;
  }
  return place;
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view default_value,
                              std::string_view file) {
  std::string why;
  std::optional<std::string> text = ReadWholeFile(file, kMaxProfileBytes, &why);
  if (!text) {
    // A missing file is no failure: every key then has its default.
    if (GetAttr(file).has_value()) VerboseLog("profile not read: " + ToUtf8(file) + ": " + why);
    return std::string(default_value);
  }
  std::vector<std::string_view> lines = SplitLines(*text);
  Place place = Find(lines, Trim(section), Trim(key));
  if (place.key_line == std::string_view::npos) return std::string(default_value);
  return std::string(ValueOf(lines[place.key_line]));
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file) {
  // The texts are C strings to the profile calls: a NUL ends them.
  auto c_string = [](std::string_view s) { return s.substr(0, s.find('\0')); };
  // A NUL ends each text, as it would for a C string.
  section = Trim(c_string(section));
  key = Trim(c_string(key));
  value = c_string(value);
  // A line break would split the entry, a "]" would end the header early, an "=" would move the
  // key's end, and a key starting with "[" or ";" would read back as a header or a comment.
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';') {
    VerboseLog("profile not written: " + ToUtf8(file) + ": [" + ToUtf8(section) + "] " + ToUtf8(key) +
               ": a name is empty, or a name or the value holds a character the file cannot keep");
    return false;
  }
  std::string old, why;
  // GetAttr tells a missing file, which starts empty, from an unreadable one, which is not
  // overwritten.
  if (GetAttr(file).has_value()) {  // an existing file that cannot be read is left alone
    std::optional<std::string> text = ReadWholeFile(file, kMaxProfileBytes, &why);
    if (!text) {
      VerboseLog("profile not written: " + ToUtf8(file) + ": the file cannot be read: " + why);
      return false;
    }
    old = std::move(*text);
  }
  std::vector<std::string_view> lines = SplitLines(old);
  Place place = Find(lines, section, key);
  std::string entry = std::string(key) + "=" + std::string(value);
  std::string header = "[" + std::string(section) + "]";
  // These views point into old, entry and header, which all live until text is built.
  std::vector<std::string_view> out(lines.begin(), lines.end());
  if (place.key_line != std::string_view::npos) {
    // The key keeps its line and takes the spelling given here. The value is written as it is, but
    // reading trims it and strips one pair of quotes.
    out[place.key_line] = entry;
  } else if (place.section_line != std::string_view::npos) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(place.insert_at), entry);
  } else {
    // A new section is added at the end of the file.
    out.push_back(header);
    out.push_back(entry);
  }
  std::string text;
  for (std::string_view line : out) {
    text += line;
    // Every line, including the last, ends in CRLF, so a file that used LF comes back with CRLF.
    text += "\r\n";
  }
  if (ReplaceFile(file, text, &why)) return true;
  VerboseLog("profile not written: " + ToUtf8(file) + ": " + why);
  return false;
}

}  // namespace mv::files
