/*
 * Builds the two position-coded pictures and loads them into buffers 0 and 1, then runs
 * RunTransition once for each Run call. While a run lasts, the overridden OffscreenShow hooks
 * count refreshes, yields and waits. Run points active_ at an Active record on its own stack;
 * outside a run the hooks only pass refreshes and yields to gdi's recorder. A cap on frames and
 * yields throws Runaway out of the effect, and Run turns that into a test failure. Afterwards Run
 * checks that the buffers and Display's bitmap are as they were loaded.
 */
#include "tests/support/effect_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/system/numbers.h"
#include "transitions/transition_table.h"

namespace mv::test {
namespace {

// A coded colour: 2-bit tag (1 OLD, 2 NEW; 0 and 3 are neither), 11-bit x, 11-bit y.
constexpr int kTagShift = 22;
// y takes bits 0..10, x bits 11..21 and the tag bits 22..23, so a code fits the 24 colour bits;
// OLD(3,4) is 0x400000 | 0x1800 | 4 = 0x401804.
constexpr int kXShift = 11;
constexpr uint32_t kCoordMask = 0x7FF;

// Thrown out of the run when it refreshes or yields past its cap.
struct Runaway {};

// stride is counted in 32-bit pixels, hence the times four; copy() detaches the result from the
// surface's memory, which the wrapping QImage does not own.
QImage SurfaceImage(const gdi::Surface& s) {
  if (!s) return {};
  return QImage(reinterpret_cast<const uchar*>(s.bits), s.width, s.height, s.stride * 4, QImage::Format_RGB32)
      .copy();
}

QImage CodedPicture(Source source, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = gdi::ToPixel(CodedColor(source, x, y));
  }
  return img;
}

// A new bitmap holding the image's pixels.
gdi::HBITMAP BitmapOf(const QImage& img) {
  const gdi::HBITMAP bmp = gdi::CreateBitmap32(img.width(), img.height());
  const gdi::Surface s = gdi::BitmapSurface(bmp);
  for (int y = 0; y < s.height; ++y) {
    // Copied row by row because the surface's stride need not equal the image's bytes per line.
    std::memcpy(s.row(y), img.constScanLine(y), static_cast<size_t>(s.width) * 4);
  }
  return bmp;
}

bool SurfaceEquals(const gdi::Surface& s, const QImage& img) {
  if (!s || s.width != img.width() || s.height != img.height()) return false;
  for (int y = 0; y < s.height; ++y) {
    // All four bytes of each pixel are compared, the unused top byte included.
    if (std::memcmp(s.row(y), img.constScanLine(y), static_cast<size_t>(s.width) * 4) != 0) return false;
  }
  return true;
}

}  // namespace

gdi::COLORREF CodedColor(Source source, int x, int y) {
  // Coordinates are masked to 11 bits, so x = 2048 codes the same as x = 0.
  const uint32_t tag = source == Source::Old ? 1 : source == Source::New ? 2 : 0;
  return (tag << kTagShift) | ((static_cast<uint32_t>(x) & kCoordMask) << kXShift) |
         (static_cast<uint32_t>(y) & kCoordMask);
}

PixelOrigin Origin(uint32_t pixel) {
  const gdi::COLORREF c = gdi::ToColorRef(pixel);
  // Background is tested before the tag because kBackground's own top bits read as tag 3, which
  // would otherwise report it as Other.
  if (c == kBackground) return {Source::Background};
  const uint32_t tag = c >> kTagShift;
  if (tag != 1 && tag != 2) return {Source::Other};
  return {tag == 1 ? Source::Old : Source::New, static_cast<int>((c >> kXShift) & kCoordMask),
          static_cast<int>(c & kCoordMask)};
}

std::string Describe(uint32_t pixel) {
  const PixelOrigin o = Origin(pixel);
  std::ostringstream out;
  switch (o.source) {
    case Source::Old:
    case Source::New:
      out << (o.source == Source::Old ? "OLD(" : "NEW(") << o.x << "," << o.y << ")";
      break;
    case Source::Background:
      out << "background";
      break;
    case Source::Other: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06x", gdi::ToColorRef(pixel));
      out << "other(#" << hex << ")";
      break;
    }
  }
  return out.str();
}

std::string FirstDifference(const QImage& got, const QImage& want) {
  std::ostringstream out;
  if (got.size() != want.size()) {
    out << "size " << got.width() << "x" << got.height() << ", want " << want.width() << "x" << want.height();
    return out.str();
  }
  // Converting both images lets a want image in another format compare by value.
  const QImage g = got.convertToFormat(QImage::Format_RGB32);
  const QImage w = want.convertToFormat(QImage::Format_RGB32);
  long differ = 0;
  int fx = 0, fy = 0;
  uint32_t fg = 0, fw = 0;
  for (int y = 0; y < g.height(); ++y) {
    const auto* gr = reinterpret_cast<const uint32_t*>(g.constScanLine(y));
    const auto* wr = reinterpret_cast<const uint32_t*>(w.constScanLine(y));
    for (int x = 0; x < g.width(); ++x) {
      // Only the low 24 bits count; differ counts every differing pixel, and fx, fy, fg and fw
      // keep the first one in row order.
      if ((gr[x] & 0xFFFFFFu) == (wr[x] & 0xFFFFFFu)) continue;
      if (differ++ == 0) fx = x, fy = y, fg = gr[x], fw = wr[x];
    }
  }
  if (differ == 0) return "";
  out << "pixel (" << fx << "," << fy << "): got " << Describe(fg) << ", want " << Describe(fw) << " ["
      << differ << " pixels differ]";
  return out.str();
}

// What one run collects while it goes.
struct EffectHarness::Active {
  const RunOptions& options;
  EffectRun& run;
  bool first_draw_seen = false;
};

EffectHarness::EffectHarness(int width, int height, gdi::COLORREF background)
    : OffscreenShow(width, height, background), width_(width), height_(height) {
  // NEW goes into buffer 1 here, matching the RunOptions default, so a first Run with default
  // options reloads nothing.
  old_ = CodedPicture(Source::Old, width, height);
  new_ = CodedPicture(Source::New, width, height);
  PrepareBuffers(1);
}

void EffectHarness::PrepareBuffers(uint8_t new_buffer) {
  // Reloading is skipped only when NEW already sits in new_buffer and both buffers still have
  // their DCs, bitmaps and pixels.
  if (loaded_new_ == new_buffer && BuffersIntact(new_buffer)) return;
  // As the display start loads them: buffer 0 first, then buffer 1.
  for (uint8_t k = 0; k < 2; ++k) {
    LoadBuffer(k, BitmapOf(k == new_buffer ? new_ : old_));
    // The DC and selected bitmap after loading are what BuffersIntact, and through it
    // buffers_untouched, compare against later.
    loaded_dc_[k] = pics.Mem_Pic(k).hDC;
    loaded_bmp_[k] = gdi::CurrentBitmap(loaded_dc_[k]);
  }
  loaded_new_ = new_buffer;
}

bool EffectHarness::BuffersIntact(uint8_t new_buffer) {
  for (uint8_t k = 0; k < 2; ++k) {
    const gdi::HDC dc = pics.Mem_Pic(k).hDC;
    if (dc != loaded_dc_[k] || gdi::CurrentBitmap(dc) != loaded_bmp_[k]) return false;
    if (!SurfaceEquals(gdi::DcSurface(dc), k == new_buffer ? new_ : old_)) return false;
  }
  return true;
}

QImage EffectHarness::DisplayImage() const {
  return SurfaceImage(gdi::BitmapSurface(DisplayBitmap()));
}

void EffectHarness::CheckRunaway() {
  const int cap = active_->options.max_frames;
  // Counts go up before this check, so the throw comes at cap + 1: with the default of 20000, the
  // 20001st refresh or yield stops the run.
  if (active_->run.frame_count > cap || active_->run.yield_count > cap) throw Runaway{};
}

void EffectHarness::RefreshDisplay() {
  // The refresh is logged even outside a run; counting, frame capture and the callbacks need
  // active_, which only Run sets.
  gdi::RecordRefresh(DisplayDC());
  if (!active_) return;
  EffectRun& run = active_->run;
  ++run.frame_count;
  CheckRunaway();
  const RunOptions& o = active_->options;
  if (o.keep_frames || o.on_frame) {
    // Display is read back only when a frame is kept or handed to on_frame.
    QImage frame = DisplayImage();
    if (o.on_frame) o.on_frame(run.frame_count, frame);
    if (o.keep_frames) run.frames.push_back(std::move(frame));
  }
}

void EffectHarness::DoEvents() {
  gdi::RecordYield();
  if (!active_) return;
  ++active_->run.yield_count;
  CheckRunaway();
  if (active_->options.on_yield) active_->options.on_yield(active_->run.yield_count, show);
}

void EffectHarness::Sleep(int ms) {
  // No time passes here, so a run goes as fast as the effect draws; after_frame ties each wait to
  // the frames shown so far.
  if (active_) active_->run.sleeps.push_back({ms, active_->run.frame_count});
}

EffectRun EffectHarness::Run(const RunOptions& o) {
  EffectRun run;
  PrepareBuffers(o.new_buffer);

  // The entry state of the effect contract.
  SetSpeed(o.speed);
  pics.Buf_Toggle = o.new_buffer;
  tv.frame = 0;
  fx.transition_done = false;
  fx.stop_requested = true;  // RunTransition must clear it
  if (o.poison_stale) {
    tv.turn_spans = {-3, 7, -11, 13};
    tv.frame_step = -5;
    tv.work.Work_A = 123.25f, tv.work.Work_B = -77.5f;
    tv.circle_radius = 999, tv.circle_offset_x = -3, tv.circle_offset_y = 5, tv.circle_angle = 7;
    fx.group = -13;
    fx.cell_width = 3.5, fx.cell_height = -2.5;
    fx.wipe_depth = 17.5;
  }
  const gdi::Surface display = gdi::BitmapSurface(DisplayBitmap());
  // Display is filled by direct writes, not gdi calls, so the recorder sees none of this.
  for (int y = 0; y < height_; ++y) {
    if (o.display_holds_old) {
      std::memcpy(display.row(y), old_.constScanLine(y), static_cast<size_t>(width_) * 4);
    } else {
      std::fill_n(display.row(y), width_, gdi::ToPixel(opt.back_color));
    }
  }

  // active lives on this stack frame; active_ is cleared before Run returns, so no hook can reach
  // it afterwards.
  Active active{o, run};
  active_ = &active;
  gdi::SetRecorder([this, &active](const gdi::DrawCall& call) {
    if (active.options.record_calls) active.run.calls.push_back(call);
    const bool draws = call.op == gdi::DrawCall::Op::FillBox || call.op == gdi::DrawCall::Op::StretchBlt ||
                       call.op == gdi::DrawCall::Op::BitBlt;
    if (draws && !active.first_draw_seen) {
      active.first_draw_seen = true;
      // Taken at the first FillBox, StretchBlt or BitBlt, this shows whether RunTransition cleared
      // stop_requested, which was set true above, before drawing.
      active.run.stop_requested_at_entry = fx.stop_requested;
    }
  });
  try {
    // A Runaway thrown from a hook unwinds through RunTransition to here; the recorder and active_
    // are reset just below in both cases.
    RunTransition(show, o.transition);
  } catch (const Runaway&) {
    run.runaway = true;
  }
  gdi::SetRecorder({});
  active_ = nullptr;

  if (run.runaway) {
    ADD_FAILURE() << "transition " << o.transition << " at " << width_ << "x" << height_ << ", speed "
                  << o.speed << " was stopped after " << run.frame_count << " frames and " << run.yield_count
                  << " yields";
  }
  // With no refresh, last_frame stays null, and FirstDifference reports that as a size of 0x0.
  if (run.frame_count > 0) run.last_frame = DisplayImage();
  run.buffers_untouched = BuffersIntact(o.new_buffer);
  // This is false when the effect left another bitmap selected into Display's DC.
  run.display_dc_kept = gdi::CurrentBitmap(DisplayDC()) == DisplayBitmap();
  return run;
}

}  // namespace mv::test
