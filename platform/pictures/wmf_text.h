// The characters of a metafile's text records, read by the character set of their font.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

namespace mv::pictures {

// Character sets a font names.
constexpr int kAnsiCharset = 0;
constexpr int kDefaultCharset = 1;
constexpr int kSymbolCharset = 2;
constexpr int kShiftJisCharset = 128;

// One character as drawn, with the bytes of the record it takes (a combining mark goes with
// the character before it).
struct TextChar {
  QString text;
  size_t bytes = 0;
};

// The characters of `bytes` drawn with a font of character set `charset`: the Windows code page
// of the set, CP932 where the set is the default one (or one we do not know), and the standard
// Unicode characters of the Symbol font's letters for the symbol set.
std::vector<TextChar> DecodeText(std::string_view bytes, int charset);

}  // namespace mv::pictures
