// Inside the drawing layer: a list of prepared draws onto one bitmap, drawn row by row.
//
// Every draw of the list covers a box of destination rows; each row of a draw either fills its
// span with one colour or takes its pixels from one source row. DrawRows walks the destination
// from top to bottom in bands of a few rows and, in each band, draws the part of every draw that
// covers it, in list order. Since no draw reads the destination, every pixel ends as the last
// draw covering it leaves it, exactly as if the draws ran one after another; but a frame of a
// clear and hundreds of narrow strips is drawn while each band of the destination sits in the
// cache, instead of passing over the whole picture once per strip.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mv::gdi::rows {

// Pixels after the end of every bitmap that a kernel may read and ignore.
constexpr int kReadSlack = 16;

// How far apart the source columns of 8 neighbouring pixels of a table row lie: within 8 or 16
// columns (upscales and shrinks to half size, which gather from one or two loads), or wider.
enum class Spread : uint8_t { Wide, Within8, Within16 };

struct Draw {
  enum class Across : uint8_t {
    Fill,    // every pixel `color`
    Copy,    // source columns src_x, src_x + 1, ...
    Mirror,  // source columns src_x, src_x - 1, ...
    Table,   // source columns from the table at `columns`
  };
  Across across = Across::Fill;
  Spread spread = Spread::Wide;  // Table: of its columns
  bool falling = false;          // Table: columns run down (a mirrored row)
  bool row_table = false;        // source rows from the table at `rows`, else from the walk below
  int x = 0, n = 0;              // destination columns x .. x + n - 1
  int y0 = 0, y1 = 0;            // destination rows y0 .. y1 - 1
  uint32_t color = 0;
  int src_x = 0;
  uint32_t columns = 0;  // offsets into the shared table
  uint32_t rows = 0;
  const uint32_t* src = nullptr;
  ptrdiff_t src_stride = 0;  // in pixels
  // Source row of destination row y0 + j: base + dir * ((pos + j * step) >> 32), the exact
  // 32.32 fixed-point walk of the pixel rule (a 1:1 axis walks with pos 0 and step 2^32).
  int64_t base = 0;
  int64_t dir = 1;
  uint64_t pos = 0, step = 0;
};

struct Target {
  uint32_t* bits = nullptr;
  ptrdiff_t stride = 0;  // in pixels
};

// The order the sweep needs: draw indices sorted by first row and by end row, and room for one
// bit per draw.
struct Order {
  const uint32_t* by_start = nullptr;
  const uint32_t* by_end = nullptr;
  uint64_t* active = nullptr;
};

// The spread of a table of n source columns (falling when `falling`), and of n columns from a
// 32.32 fixed-point walk with the given step.
Spread SpreadOf(const int32_t* columns, int n, bool falling);
Spread SpreadOfStep(uint64_t step, int n);

// Draws the list (see above). With one draw, `order` is not used.
void DrawRows(const Target& target, const Draw* draws, size_t count, const int32_t* table,
              const Order& order);

// The two builds DrawRows chooses from: SSE2 (every x86-64 processor) and AVX2 (only where the
// processor has it). Tests run both.
void DrawRowsAvx2(const Target& target, const Draw* draws, size_t count, const int32_t* table,
                  const Order& order);
void DrawRowsSse2(const Target& target, const Draw* draws, size_t count, const int32_t* table,
                  const Order& order);

// Whether DrawRows uses the AVX2 build here.
bool UsesAvx2();
// Tests: makes DrawRows use the SSE2 build even where the processor has AVX2 (false: as it has).
void UseSse2Only(bool only);

}  // namespace mv::gdi::rows
