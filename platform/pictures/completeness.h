// How much of a picture a file's data gives, told from the data alone before any pixel is
// allocated. A picture is shown only when every pixel of it comes from the file: a reader would
// make the others up (black, or its first colour), and a small file that claims a large picture
// would cost the memory of the whole picture for nothing.
#pragma once

#include <atomic>
#include <string_view>

namespace mv::pictures {

enum class Fill {
  kWhole,     // every pixel comes from the file, whatever is cut after them
  kFileEnds,  // the file ends before the picture's data does
  kDataEnds,  // the data ends, or skips pixels, before every pixel is given
  kDamaged,   // the data cannot be read as the format's
  kEmpty,     // the data draws nothing
};

// A BMP file. Uncompressed rows must all be in the file. A run-length coded picture must give
// every pixel by its runs: pixels it skips (moving on, or ending a row or the picture early)
// have no colour in the file.
// The walks of the data stop with kDataEnds once `cancelled` turns true: the decode is given up.
Fill BmpFill(std::string_view file, const std::atomic<bool>* cancelled = nullptr);

// A GIF file's first frame: its LZW codes must yield a pixel for each of the frame's, counted as
// Qt's reader decodes them, without decoding them. A frame of no pixels draws nothing.
Fill GifFirstFrameFill(std::string_view file, const std::atomic<bool>* cancelled = nullptr);

}  // namespace mv::pictures
