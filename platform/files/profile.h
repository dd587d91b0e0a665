// Profile (INI) files as the Windows profile calls read and write them: "[Section]" headers,
// "key=value" lines, section and key names compared without case, values trimmed (and freed of
// one pair of enclosing quotes), LF or CRLF read, CRLF written, every other line kept.
// Names and values are CP932 bytes.
#pragma once

#include <string>
#include <string_view>

namespace mv::files {

// The value of the key; `default_value` when the file, the section or the key is missing.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view default_value,
                              std::string_view file);

// Sets the key's value, making the file and the section when missing. Refused (false, file
// untouched) when a name is empty or a name or the value holds a line break, or a section name
// a "]" or a key name a "=", since the file could not read them back.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file);

}  // namespace mv::files
