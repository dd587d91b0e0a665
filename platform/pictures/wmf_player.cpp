#include "platform/pictures/wmf_player.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/gdi/qt_color.h"
#include "platform/pictures/cancellable.h"
#include "platform/pictures/pictures.h"
#include "platform/pictures/qt_decode.h"
#include "platform/pictures/wmf_text.h"

namespace mv::pictures {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;
// Far-off coordinates are pulled in to where the rasterizer still counts exactly.
constexpr double kCoordLimit = 4.0e6;
constexpr size_t kMaxSavedStates = 256;

// Pen and brush styles, background and polygon fill modes.
constexpr int kPsNull = 5;
constexpr int kPsLastStyle = 6;
constexpr int kBsNull = 1;
constexpr int kBsHatched = 2;
constexpr int kBsPattern = 3;
constexpr int kBsDibPattern = 5;
constexpr int kOpaque = 2;
constexpr int kWinding = 2;

// Record functions.
enum : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetPolyFillMode = 0x0106,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDeleteObject = 0x01F0,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kOffsetWindowOrg = 0x020F,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kScaleWindowExt = 0x0410,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kStretchDib = 0x0F43,
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kDibCreatePatternBrush = 0x0142,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kCreateRegion = 0x06FF,
};

// Raster operations the blits use.
enum : uint32_t {
  kBlackness = 0x00000042,
  kNotSrcCopy = 0x00330008,
  kDstInvert = 0x00550009,
  kPatInvert = 0x005A0049,
  kSrcInvert = 0x00660046,
  kSrcAnd = 0x008800C6,
  kSrcCopy = 0x00CC0020,
  kSrcPaint = 0x00EE0086,
  kPatCopy = 0x00F00021,
  kWhiteness = 0x00FF0062,
};

uint16_t Le16(std::string_view d, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) |
                               (static_cast<unsigned char>(d[at + 1]) << 8));
}
uint32_t Le32(std::string_view d, size_t at) {
  return Le16(d, at) | (uint32_t{Le16(d, at + 2)} << 16);
}

// The parameters of one record; a read past its end gives 0.
class Params {
 public:
  explicit Params(std::string_view bytes) : bytes_(bytes) {}
  size_t words() const { return bytes_.size() / 2; }
  uint16_t U(size_t word) const { return word < words() ? Le16(bytes_, word * 2) : 0; }
  int16_t S(size_t word) const { return static_cast<int16_t>(U(word)); }
  uint32_t U32(size_t word) const { return uint32_t{U(word)} | (uint32_t{U(word + 1)} << 16); }
  // Bytes from a word offset on; empty when the offset is past the end.
  std::string_view From(size_t word) const {
    return word * 2 <= bytes_.size() ? bytes_.substr(word * 2) : std::string_view();
  }

 private:
  std::string_view bytes_;
};

struct Pen {
  int style = 0;  // solid
  int width = 0;  // logical units, 0 = one pixel
  QColor color = Qt::black;
};

struct Brush {
  int style = 0;  // solid
  QColor color = Qt::white;
  int hatch = 0;
  QImage pattern;
};

struct Font {
  int height = 0;
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false, underline = false, strikeout = false;
  int charset = kDefaultCharset;
  QString face;
};

struct Object {
  enum class Kind { kFree, kPen, kBrush, kFont, kOther } kind = Kind::kFree;
  Pen pen;
  Brush brush;
  Font font;
};

struct DcState {
  Pen pen;
  Brush brush;
  Font font;
  QColor text = Qt::black;
  QColor bk = Qt::white;
  bool bk_opaque = true;
  bool winding = false;
  int text_align = 0;
  QPointF win_org;
  QPointF win_ext;
  QPointF cur;  // current position, logical
  QRegion clip;
  bool clipped = false;
};

class Player {
 public:
  Player(QImage& canvas, QPointF org, QPointF ext, int64_t budget, int64_t max_pixels,
         const std::atomic<bool>* cancelled)
      : canvas_(canvas), painter_(&canvas), budget_(budget), max_pixels_(max_pixels), cancelled_(cancelled) {
    st_.win_org = org;
    st_.win_ext = ext;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
  }

  void SetObjectCount(size_t n) { objects_.resize(std::min<size_t>(n, 65535)); }
  // A cancelled picture is out of work too: nothing more is drawn.
  bool OutOfWork() const { return budget_ <= 0 || Cancelled(cancelled_); }

  void Play(uint16_t fn, const Params& p) {
    budget_ -= 1;
    switch (fn) {
      case kSaveDc:
        if (saved_.size() < kMaxSavedStates) saved_.push_back(st_);
        break;
      case kRestoreDc:
        RestoreDc(p.S(0));
        break;
      case kSetBkMode:
        st_.bk_opaque = p.U(0) == kOpaque;
        break;
      case kSetPolyFillMode:
        st_.winding = p.U(0) == kWinding;
        break;
      case kSetTextAlign:
        st_.text_align = p.U(0);
        break;
      case kSetBkColor:
        st_.bk = gdi::ToQColor(p.U32(0));
        break;
      case kSetTextColor:
        st_.text = gdi::ToQColor(p.U32(0));
        break;
      case kSetWindowOrg:
        st_.win_org = QPointF(p.S(1), p.S(0));
        break;
      case kSetWindowExt:
        if (p.S(0) != 0 && p.S(1) != 0) st_.win_ext = QPointF(p.S(1), p.S(0));
        break;
      case kOffsetWindowOrg:
        st_.win_org += QPointF(p.S(1), p.S(0));
        break;
      case kScaleWindowExt:
        ScaleWindowExt(p);
        break;
      case kMoveTo:
        st_.cur = QPointF(p.S(1), p.S(0));
        break;
      case kLineTo:
        LineTo(QPointF(p.S(1), p.S(0)));
        break;
      case kIntersectClipRect:
      case kExcludeClipRect:
        ClipRect(p, fn == kIntersectClipRect);
        break;
      case kRectangle:
        Rectangle(p);
        break;
      case kRoundRect:
        RoundRect(p);
        break;
      case kEllipse:
        Ellipse(p);
        break;
      case kArc:
      case kPie:
      case kChord:
        ArcPieChord(fn, p);
        break;
      case kSetPixel:
        SetPixel(p);
        break;
      case kPolygon:
      case kPolyline:
        Poly(p, fn == kPolygon);
        break;
      case kPolyPolygon:
        PolyPolygon(p);
        break;
      case kTextOut:
        TextOut(p);
        break;
      case kExtTextOut:
        ExtTextOut(p);
        break;
      case kPatBlt:
        PatBlt(p.U32(0),
               DeviceRect(p.S(5), p.S(4), p.S(5) + p.S(3), p.S(4) + p.S(2)));  // height, width, y, x
        break;
      case kDibBitBlt:
        DibBitBlt(p);
        break;
      case kDibStretchBlt:
        DibStretchBlt(p);
        break;
      case kStretchDib:
        StretchDib(p);
        break;
      case kCreatePenIndirect:
        CreatePen(p);
        break;
      case kCreateBrushIndirect:
        CreateBrush(p);
        break;
      case kCreateFontIndirect:
        CreateFont(p);
        break;
      case kDibCreatePatternBrush:
        CreatePatternBrush(p);
        break;
      case kCreatePalette:
      case kCreatePatternBrush:
      case kCreateRegion:
        Add(Object{Object::Kind::kOther, {}, {}, {}});
        break;
      case kSelectObject:
        Select(p.U(0));
        break;
      case kDeleteObject:
        if (p.U(0) < objects_.size()) objects_[p.U(0)] = Object{};
        break;
      default:
        break;  // everything else draws nothing we can show
    }
  }

 private:
  // --- Mapping: logical units to pixels of the canvas -------------------------------------
  double ScaleX() const { return canvas_.width() / st_.win_ext.x(); }
  double ScaleY() const { return canvas_.height() / st_.win_ext.y(); }
  static double Clamp(double v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }
  QPointF Dev(QPointF l) const {
    return QPointF(Clamp((l.x() - st_.win_org.x()) * ScaleX()), Clamp((l.y() - st_.win_org.y()) * ScaleY()));
  }
  QPointF Dev(int x, int y) const { return Dev(QPointF(x, y)); }
  // The box between two logical corners, as pixels, in either order.
  QRectF DeviceRect(int x1, int y1, int x2, int y2) const {
    return QRectF(Dev(x1, y1), Dev(x2, y2)).normalized();
  }
  double DevLength(double l) const { return l * std::sqrt(std::abs(ScaleX() * ScaleY())); }

  // Charges the work a draw over this box costs; false once the budget is spent.
  bool Charge(const QRectF& box) {
    QRectF vis = box.intersected(QRectF(canvas_.rect()));
    budget_ -= static_cast<int64_t>(vis.width() * vis.height()) + 1;
    return !OutOfWork();
  }

  void ApplyClip() {
    if (st_.clipped)
      painter_.setClipRegion(st_.clip);
    else
      painter_.setClipping(false);
  }

  // Runs `paint`, a draw over `box`, a band of about a megapixel of rows at a time, so that a
  // cancel stops a large one halfway. Within each band the clip stays as ApplyClip set it.
  template <class Paint>
  void InBands(const QRectF& box, Paint&& paint) {
    constexpr int64_t kBandPixels = int64_t{1} << 20;
    const QRect vis = box.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(canvas_.rect());
    const int rows = static_cast<int>(std::max<int64_t>(1, kBandPixels / std::max(1, vis.width())));
    if (vis.height() <= rows) return paint();
    for (int top = vis.top(); top <= vis.bottom() && !Cancelled(cancelled_); top += rows) {
      // The first and last bands reach the canvas's edges, whatever the box leaves out.
      const int from = top == vis.top() ? 0 : top;
      const int to = top + rows > vis.bottom() ? canvas_.height() : top + rows;
      painter_.save();
      painter_.setClipRect(QRect(0, from, canvas_.width(), to - from), Qt::IntersectClip);
      paint();
      painter_.restore();
    }
  }

  QPen DevicePen() const {
    const Pen& p = st_.pen;
    if (p.style == kPsNull) return Qt::NoPen;
    double w = p.width <= 1 ? 1.0 : std::max(1.0, std::min(DevLength(p.width), 4096.0));
    QPen pen(p.color, w);
    static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    pen.setStyle(p.style >= 0 && p.style <= kPsLastStyle ? styles[p.style] : Qt::SolidLine);
    pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(w > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    return pen;
  }
  double PenHalf() const { return st_.pen.style == kPsNull ? 0 : DevicePen().widthF() / 2; }

  QBrush DeviceBrush() const {
    const Brush& b = st_.brush;
    switch (b.style) {
      case kBsNull:
        return Qt::NoBrush;
      case kBsHatched: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(b.color, b.hatch >= 0 && b.hatch <= 5 ? hatches[b.hatch] : Qt::SolidPattern);
      }
      case kBsPattern:
      case kBsDibPattern:
        if (!b.pattern.isNull()) return QBrush(b.pattern);
        return QBrush(b.color);
      default:
        return QBrush(b.color);
    }
  }

  // Fills and outlines a path given in pixels with the selected pen and brush.
  void DrawPath(const QPainterPath& path, bool fill) {
    double half = PenHalf();
    const QRectF box = path.boundingRect().adjusted(-half, -half, half, half);
    if (!Charge(box)) return;
    ApplyClip();
    InBands(box, [&] {
      if (fill && st_.brush.style != kBsNull) {
        QBrush brush = DeviceBrush();
        if (st_.brush.style == kBsHatched && st_.bk_opaque) painter_.fillPath(path, st_.bk);
        painter_.fillPath(path, brush);
      }
      QPen pen = DevicePen();
      if (pen.style() != Qt::NoPen) {
        painter_.setBrush(Qt::NoBrush);
        painter_.setPen(pen);
        painter_.drawPath(path);
      }
    });
  }

  // --- Records -----------------------------------------------------------------------------
  void RestoreDc(int n) {
    // n < 0 goes back that many saves; n > 0 names a save counted from the first.
    size_t target;
    if (n < 0) {
      if (static_cast<size_t>(-n) > saved_.size()) return;
      target = saved_.size() + n;
    } else {
      if (n == 0 || static_cast<size_t>(n) > saved_.size()) return;
      target = static_cast<size_t>(n) - 1;
    }
    st_ = saved_[target];
    saved_.resize(target);
  }

  void ScaleWindowExt(const Params& p) {
    int xn = p.S(3), xd = p.S(2), yn = p.S(1), yd = p.S(0);
    if (xd == 0 || yd == 0 || xn == 0 || yn == 0) return;
    st_.win_ext = QPointF(st_.win_ext.x() * xn / xd, st_.win_ext.y() * yn / yd);
  }

  void ClipRect(const Params& p, bool intersect) {
    QRect r = DeviceRect(p.S(3), p.S(2), p.S(1), p.S(0)).toAlignedRect();
    QRegion current = st_.clipped ? st_.clip : QRegion(canvas_.rect());
    st_.clip = intersect ? current.intersected(r) : current.subtracted(r);
    st_.clipped = true;
  }

  void LineTo(QPointF to) {
    QPainterPath path(Dev(st_.cur));
    path.lineTo(Dev(to));
    st_.cur = to;
    DrawPath(path, false);
  }

  void Rectangle(const Params& p) {
    QRectF r = DeviceRect(p.S(3), p.S(2), p.S(1), p.S(0));
    QPainterPath path;
    path.addRect(r.adjusted(0, 0, -1, -1));  // the right and bottom edges are not drawn
    DrawPath(path, true);
  }

  void RoundRect(const Params& p) {
    QRectF r = DeviceRect(p.S(5), p.S(4), p.S(3), p.S(2));
    double rx = std::abs(p.S(1) * ScaleX()) / 2, ry = std::abs(p.S(0) * ScaleY()) / 2;
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0, 0, -1, -1), std::min(rx, r.width() / 2), std::min(ry, r.height() / 2));
    DrawPath(path, true);
  }

  void Ellipse(const Params& p) {
    QPainterPath path;
    path.addEllipse(DeviceRect(p.S(3), p.S(2), p.S(1), p.S(0)).adjusted(0, 0, -1, -1));
    DrawPath(path, true);
  }

  // Arcs run counter-clockwise on the screen from the radial through the start point to the
  // radial through the end point.
  void ArcPieChord(uint16_t fn, const Params& p) {
    QRectF r = DeviceRect(p.S(7), p.S(6), p.S(5), p.S(4)).adjusted(0, 0, -1, -1);
    if (r.width() <= 0 || r.height() <= 0) return;
    QPointF c = r.center();
    auto angle = [&](QPointF pt) {
      QPointF d = Dev(pt) - c;
      return std::atan2(-d.y() / r.height(), d.x() / r.width()) * 180 / std::numbers::pi;
    };
    double a0 = angle(QPointF(p.S(3), p.S(2)));
    double a1 = angle(QPointF(p.S(1), p.S(0)));
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 360;
    QPainterPath path;
    if (fn == kPie)
      path.moveTo(c);
    else
      path.arcMoveTo(r, a0);
    path.arcTo(r, a0, sweep);
    if (fn != kArc) path.closeSubpath();
    DrawPath(path, fn != kArc);
  }

  void SetPixel(const Params& p) {
    QPointF d = Dev(p.S(3), p.S(2));
    int x = static_cast<int>(std::floor(d.x())), y = static_cast<int>(std::floor(d.y()));
    if (x < 0 || y < 0 || x >= canvas_.width() || y >= canvas_.height()) return;
    if (st_.clipped && !st_.clip.contains(QPoint(x, y))) return;
    canvas_.setPixelColor(x, y, gdi::ToQColor(p.U32(0)));
  }

  QPolygonF Points(const Params& p, size_t first_word, size_t count) const {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i) poly << Dev(p.S(first_word + 2 * i), p.S(first_word + 2 * i + 1));
    return poly;
  }

  void Poly(const Params& p, bool polygon) {
    size_t n = p.U(0);
    if (n == 0 || 1 + 2 * n > p.words()) return;
    QPainterPath path;
    path.setFillRule(st_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    path.addPolygon(Points(p, 1, n));
    if (polygon) path.closeSubpath();
    DrawPath(path, polygon);
  }

  void PolyPolygon(const Params& p) {
    size_t polys = p.U(0);
    if (polys == 0 || 1 + polys > p.words()) return;
    size_t total = 0;
    for (size_t i = 0; i < polys; ++i) total += p.U(1 + i);
    size_t first = 1 + polys;
    if (first + 2 * total > p.words()) return;
    QPainterPath path;
    path.setFillRule(st_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (size_t i = 0; i < polys; ++i) {
      size_t n = p.U(1 + i);
      if (n == 0) continue;
      path.addPolygon(Points(p, first, n));
      path.closeSubpath();
      first += 2 * n;
    }
    DrawPath(path, true);
  }

  // --- Text --------------------------------------------------------------------------------
  QFont DeviceFont() const {
    const Font& f = st_.font;
    QFont font;
    QStringList families;
    // A symbol font's text is read as standard characters, which the font itself (on this
    // system a stand-in with other glyphs at those codes) would not show.
    if (!f.face.isEmpty() && f.charset != kSymbolCharset) families << f.face;
    families << "IPAPGothic"
             << "IPAGothic"
             << "Sans Serif";
    font.setFamilies(families);
    double h = std::abs(f.height) * std::abs(ScaleY());
    if (f.height > 0) h *= 0.8;  // a positive height counts the cell, not the character
    if (f.height == 0) h = 16;
    font.setPixelSize(std::clamp(static_cast<int>(std::lround(h)), 1, 2048));
    font.setBold(f.weight >= 600);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    font.setKerning(false);  // the system's text output does not kern either
    return font;
  }

  // Draws text in the selected font's character set with its reference point at `at` (logical);
  // `dx` gives the advance of each byte in logical units when the record has one.
  void DrawText(QPointF at, std::string_view text, const std::vector<int16_t>& dx) {
    if (text.empty() || !qGuiApp) return;  // fonts need the GUI application
    QFont font = DeviceFont();
    QFontMetricsF fm(font);
    const bool update_cp = st_.text_align & 1;
    if (update_cp) at = st_.cur;
    // Runs drawn one after the other, with their advances in pixels: the whole text laid out by
    // the font, or each character where the record's advances put it.
    std::vector<std::pair<QString, double>> runs;
    double width = 0;
    if (dx.empty()) {
      QString whole;
      for (TextChar& c : DecodeText(text, st_.font.charset)) whole += c.text;
      width = fm.horizontalAdvance(whole);
      runs.emplace_back(std::move(whole), width);
    } else {
      size_t i = 0;
      for (TextChar& c : DecodeText(text, st_.font.charset)) {
        double adv = 0;
        for (size_t k = i; k < i + c.bytes && k < dx.size(); ++k) adv += dx[k] * std::abs(ScaleX());
        runs.emplace_back(std::move(c.text), adv);
        width += adv;
        i += c.bytes;
      }
    }
    QPointF origin = Dev(at);
    const int horiz = st_.text_align & 6, vert = st_.text_align & 24;
    double x = horiz == 6 ? -width / 2 : horiz == 2 ? -width : 0;
    double y = vert == 24 ? 0 : vert == 8 ? -fm.descent() : fm.ascent();
    if (!Charge(QRectF(origin.x() - width, origin.y() - fm.height(), 2 * width, 2 * fm.height()))) return;
    ApplyClip();
    painter_.save();
    painter_.translate(origin);
    painter_.rotate(-st_.font.escapement / 10.0);
    painter_.setFont(font);
    painter_.setPen(st_.text);
    if (st_.bk_opaque) painter_.fillRect(QRectF(x, y - fm.ascent(), width, fm.height()), st_.bk);
    for (const auto& [run, adv] : runs) {
      painter_.drawText(QPointF(x, y), run);
      x += adv;
    }
    painter_.restore();
    if (update_cp && std::abs(ScaleX()) > 0) st_.cur.rx() += width / ScaleX();
  }

  void TextOut(const Params& p) {
    size_t n = p.U(0);
    size_t words = (n + 1) / 2;
    if (1 + words + 2 > p.words()) return;
    std::string_view text = p.From(1).substr(0, n);
    DrawText(QPointF(p.S(1 + words + 1), p.S(1 + words)), text, {});
  }

  void ExtTextOut(const Params& p) {
    QPointF at(p.S(1), p.S(0));
    size_t n = p.U(2);
    uint16_t options = p.U(3);
    size_t w = 4;
    if (options & 0x0006) {  // ETO_OPAQUE or ETO_CLIPPED: a rectangle follows
      if (w + 4 > p.words()) return;
      QRectF r = DeviceRect(p.S(w), p.S(w + 1), p.S(w + 2), p.S(w + 3));
      w += 4;
      if ((options & 0x0002) && Charge(r)) {
        ApplyClip();
        painter_.fillRect(r, st_.bk);
      }
    }
    size_t words = (n + 1) / 2;
    if (w + words > p.words()) return;
    std::string_view text = p.From(w).substr(0, n);
    std::vector<int16_t> dx;
    if (w + words + n <= p.words())
      for (size_t i = 0; i < n; ++i) dx.push_back(p.S(w + words + i));
    DrawText(at, text, dx);
  }

  // --- Bitmaps -----------------------------------------------------------------------------
  // Copies `src` (a part of a bitmap) onto the box between two logical corners, mirrored where
  // the box's pixel extent runs against the source's.
  void Blit(QImage src, QPointF a, QPointF b, uint32_t rop) {
    QPointF da = Dev(a), db = Dev(b);
    bool mirror_x = db.x() < da.x(), mirror_y = db.y() < da.y();
    QRect box = QRectF(da, db).normalized().toRect();
    if (box.isEmpty() || src.isNull()) return;
    if (!Charge(box)) return;
    if (mirror_x || mirror_y) src = src.mirrored(mirror_x, mirror_y);
    if (rop == kSrcCopy || rop == kNotSrcCopy) {
      if (rop == kNotSrcCopy) src.invertPixels();
      ApplyClip();
      InBands(box, [&] { painter_.drawImage(box, src); });
      return;
    }
    // The other source operations, pixel by pixel: nearest source pixel for each box pixel.
    QRect vis = box.intersected(canvas_.rect());
    for (int y = vis.top(); y <= vis.bottom() && !Cancelled(cancelled_); ++y) {
      int sy = static_cast<int>((y - box.top() + 0.5) * src.height() / box.height());
      auto* row = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
      const auto* srow = reinterpret_cast<const QRgb*>(src.constScanLine(std::min(sy, src.height() - 1)));
      for (int x = vis.left(); x <= vis.right(); ++x) {
        if (st_.clipped && !st_.clip.contains(QPoint(x, y))) continue;
        int sx = static_cast<int>((x - box.left() + 0.5) * src.width() / box.width());
        row[x] = Combine(row[x], srow[std::min(sx, src.width() - 1)] | 0xFF000000u, rop);
      }
    }
  }

  // One pixel of a raster operation. Where nothing was drawn yet (transparent), the colour
  // under the picture is unknown: an operation that would keep it keeps the pixel transparent.
  static QRgb Combine(QRgb dst, QRgb src, uint32_t rop) {
    const QRgb rgb = src & 0xFFFFFFu;
    const bool empty = qAlpha(dst) == 0;
    switch (rop) {
      case kSrcAnd:
        if (empty) return rgb == 0xFFFFFFu ? dst : src;
        return 0xFF000000u | (dst & src & 0xFFFFFFu);
      case kSrcPaint:
        if (empty) return rgb == 0 ? dst : src;
        return 0xFF000000u | ((dst | src) & 0xFFFFFFu);
      case kSrcInvert:
        if (empty) return rgb == 0 ? dst : src;
        return 0xFF000000u | ((dst ^ src) & 0xFFFFFFu);
      default:
        return src;
    }
  }

  void PatBlt(uint32_t rop, const QRectF& box) {
    if (box.isEmpty() || !Charge(box)) return;
    ApplyClip();
    switch (rop) {
      case kBlackness:
        InBands(box, [&] { painter_.fillRect(box, Qt::black); });
        break;
      case kWhiteness:
        InBands(box, [&] { painter_.fillRect(box, Qt::white); });
        break;
      case kPatCopy:
        if (st_.brush.style != kBsNull) InBands(box, [&] { painter_.fillRect(box, DeviceBrush()); });
        break;
      case kDstInvert:
      case kPatInvert: {
        QRgb with = rop == kDstInvert ? 0xFFFFFFu : (st_.brush.color.rgb() & 0xFFFFFFu);
        QRect vis = box.toRect().intersected(canvas_.rect());
        for (int y = vis.top(); y <= vis.bottom() && !Cancelled(cancelled_); ++y) {
          auto* row = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
          for (int x = vis.left(); x <= vis.right(); ++x)
            if (qAlpha(row[x]) != 0 && (!st_.clipped || st_.clip.contains(QPoint(x, y)))) row[x] ^= with;
        }
        break;
      }
      default:
        break;
    }
  }

  QImage Dib(std::string_view bytes) const {
    std::optional<QImage> img = DecodeDib(
        bytes, std::min(max_pixels_, int64_t{canvas_.width()} * canvas_.height() * 4 + 65536), cancelled_);
    return img ? *img : QImage();
  }

  // The part of a bitmap a blit takes. `bottom_up` counts the source's y from its last row, as
  // the device-independent calls do.
  static QImage SourcePart(const QImage& img, int x, int y, int w, int h, bool bottom_up) {
    if (img.isNull()) return {};
    if (w == 0 || h == 0) return {};
    QRect r(x, bottom_up ? img.height() - y - std::abs(h) : y, std::abs(w), std::abs(h));
    r = r.intersected(img.rect());
    if (r.isEmpty()) return {};
    return img.copy(r);
  }

  void DibBitBlt(const Params& p) {
    uint32_t rop = p.U32(0);
    if (p.words() <= 9) {  // no bitmap: a pattern blit with ysrc, xsrc, reserved before the box
      PatBlt(rop, DeviceRect(p.S(8), p.S(7), p.S(8) + p.S(6), p.S(7) + p.S(5)));
      return;
    }
    int ysrc = p.S(2), xsrc = p.S(3), h = p.S(4), w = p.S(5), yd = p.S(6), xd = p.S(7);
    QImage src = SourcePart(Dib(p.From(8)), xsrc, ysrc, w, h, false);
    Blit(src, QPointF(xd, yd), QPointF(xd + w, yd + h), rop);
  }

  void DibStretchBlt(const Params& p) {
    uint32_t rop = p.U32(0);
    if (p.words() <= 11) {
      PatBlt(rop, DeviceRect(p.S(10), p.S(9), p.S(10) + p.S(8), p.S(9) + p.S(7)));
      return;
    }
    int sh = p.S(2), sw = p.S(3), ys = p.S(4), xs = p.S(5), dh = p.S(6), dw = p.S(7), yd = p.S(8),
        xd = p.S(9);
    QImage src = SourcePart(Dib(p.From(10)), xs, ys, sw, sh, false);
    Blit(src, QPointF(xd, yd), QPointF(xd + dw, yd + dh), rop);
  }

  void StretchDib(const Params& p) {
    uint32_t rop = p.U32(0);
    int sh = p.S(3), sw = p.S(4), ys = p.S(5), xs = p.S(6), dh = p.S(7), dw = p.S(8), yd = p.S(9),
        xd = p.S(10);
    QImage src = SourcePart(Dib(p.From(11)), xs, ys, sw, sh, true);
    Blit(src, QPointF(xd, yd), QPointF(xd + dw, yd + dh), rop);
  }

  // --- Objects -----------------------------------------------------------------------------
  void Add(const Object& o) {
    for (Object& slot : objects_) {
      if (slot.kind == Object::Kind::kFree) {
        slot = o;
        return;
      }
    }
  }

  void Select(uint16_t index) {
    if (index >= objects_.size()) return;
    const Object& o = objects_[index];
    switch (o.kind) {
      case Object::Kind::kPen:
        st_.pen = o.pen;
        break;
      case Object::Kind::kBrush:
        st_.brush = o.brush;
        break;
      case Object::Kind::kFont:
        st_.font = o.font;
        break;
      default:
        break;
    }
  }

  void CreatePen(const Params& p) {
    Object o{Object::Kind::kPen, {}, {}, {}};
    o.pen.style = p.U(0) & 0x0F;
    o.pen.width = p.S(1);
    o.pen.color = gdi::ToQColor(p.U32(3));
    Add(o);
  }

  void CreateBrush(const Params& p) {
    Object o{Object::Kind::kBrush, {}, {}, {}};
    o.brush.style = p.U(0);
    o.brush.color = gdi::ToQColor(p.U32(1));
    o.brush.hatch = p.U(3);
    Add(o);
  }

  void CreatePatternBrush(const Params& p) {
    Object o{Object::Kind::kBrush, {}, {}, {}};
    o.brush.style = kBsDibPattern;
    QImage img = Dib(p.From(2));
    // A pattern only needs its first tile; a huge one is not worth its memory.
    if (!img.isNull() && img.width() <= 256 && img.height() <= 256) o.brush.pattern = img;
    Add(o);
  }

  void CreateFont(const Params& p) {
    Object o{Object::Kind::kFont, {}, {}, {}};
    o.font.height = p.S(0);
    o.font.escapement = p.S(2);
    o.font.weight = p.S(4);
    uint16_t italic_underline = p.U(5), strike_charset = p.U(6);
    o.font.italic = (italic_underline & 0xFF) != 0;
    o.font.underline = (italic_underline >> 8) != 0;
    o.font.strikeout = (strike_charset & 0xFF) != 0;
    o.font.charset = strike_charset >> 8;
    std::string_view face = p.From(9).substr(0, 32);
    face = face.substr(0, face.find('\0'));
    o.font.face = QString::fromStdString(files::ToUtf8(face));
    Add(o);
  }

  QImage& canvas_;
  QPainter painter_;
  int64_t budget_;
  int64_t max_pixels_;  // for the bitmaps inside
  const std::atomic<bool>* cancelled_;
  DcState st_;
  std::vector<DcState> saved_;
  std::vector<Object> objects_;
};

// Calls visit(function, parameters) for each record from offset `at` on, until the end record,
// a record that does not fit in the file, or visit returns false.
template <class Visit>
void ForEachRecord(std::string_view d, size_t at, Visit&& visit) {
  for (size_t pos = at; pos + 6 <= d.size();) {
    const uint32_t words = Le32(d, pos);
    const uint16_t fn = Le16(d, pos + 4);
    if (words < 3 || words > (d.size() - pos) / 2 || fn == kEof) return;
    if (!visit(fn, Params(d.substr(pos + 6, size_t{words} * 2 - 6)))) return;
    pos += size_t{words} * 2;
  }
}

// The records that put something on the picture.
bool Draws(uint16_t fn) {
  switch (fn) {
    case kLineTo:
    case kRectangle:
    case kRoundRect:
    case kEllipse:
    case kArc:
    case kPie:
    case kChord:
    case kSetPixel:
    case kPolygon:
    case kPolyline:
    case kPolyPolygon:
    case kTextOut:
    case kExtTextOut:
    case kPatBlt:
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib:
      return true;
    default:
      return false;
  }
}

// Whether the records from `at` on run whole to the end record, or to the file's end, and draw
// something. A file cut inside a record, or one whose end is part of any record but the end
// record, has lost what it would draw; so has one whose records stop at the file's end before
// `size_end`, where its header says the metafile ends, leaves room for the end record alone.
// One that draws nothing has no pixel of its own. Either is refused before its picture is
// allocated: its header alone may give it any size.
Fill RecordsFill(std::string_view d, size_t at, uint64_t size_end) {
  constexpr size_t kEndRecordSize = 6;
  bool draws = false;
  size_t pos = at;
  for (; pos + kEndRecordSize <= d.size(); pos += size_t{Le32(d, pos)} * 2) {
    if (Le16(d, pos + 4) == kEof) return draws ? Fill::kWhole : Fill::kEmpty;
    const uint32_t words = Le32(d, pos);
    if (words < 3) return Fill::kDamaged;
    if (words > (d.size() - pos) / 2) return Fill::kFileEnds;
    draws = draws || Draws(Le16(d, pos + 4));
  }
  // The file ends on a record's end, or inside the end record.
  constexpr std::string_view kEndRecord("\x03\0\0\0\0\0", kEndRecordSize);
  if (pos < d.size() && d.substr(pos) != kEndRecord.substr(0, d.size() - pos)) return Fill::kFileEnds;
  if (pos + uint64_t{kEndRecordSize} < size_end) return Fill::kFileEnds;
  return draws ? Fill::kWhole : Fill::kEmpty;
}

struct Header {
  size_t records_at = 0;  // first record's offset
  // Where the metafile ends by its header's size field (in words, from the metafile header on,
  // after a placeable header).
  uint64_t size_end = 0;
  int width = 0, height = 0;
  QPointF org, ext;  // the window that maps onto the picture at the start
  size_t objects = 0;
};

bool PlainHeaderAt(std::string_view d, size_t at) {
  if (d.size() < at + kHeaderSize) return false;
  uint16_t type = Le16(d, at), size = Le16(d, at + 2), version = Le16(d, at + 4);
  return (type == 1 || type == 2) && size == 9 && (version == 0x0100 || version == 0x0300);
}

// The picture's size: a placeable file's box at 96 pixels per inch; otherwise the first window
// extent in the records, one unit per pixel.
std::optional<Header> ReadHeader(std::string_view d, int64_t max_pixels) {
  Header h;
  if (d.size() >= kPlaceableSize && Le32(d, 0) == kPlaceableKey) {
    if (!PlainHeaderAt(d, kPlaceableSize)) return std::nullopt;
    int left = static_cast<int16_t>(Le16(d, 6)), top = static_cast<int16_t>(Le16(d, 8));
    int right = static_cast<int16_t>(Le16(d, 10)), bottom = static_cast<int16_t>(Le16(d, 12));
    int inch = Le16(d, 14);
    if (inch == 0 || right == left || bottom == top) return std::nullopt;
    auto pixels = [&](int units) {
      return std::max<int64_t>(1, (int64_t{std::abs(units)} * 96 + inch / 2) / inch);
    };
    int64_t w = pixels(right - left), hh = pixels(bottom - top);
    if (w > kMaxSide || hh > kMaxSide || w * hh > max_pixels) return std::nullopt;
    h.width = static_cast<int>(w);
    h.height = static_cast<int>(hh);
    h.org = QPointF(left, top);
    h.ext = QPointF(right - left, bottom - top);
    h.records_at = kPlaceableSize + 2 * size_t{Le16(d, kPlaceableSize + 2)};
    h.size_end = kPlaceableSize + 2 * uint64_t{Le32(d, kPlaceableSize + 6)};
    h.objects = Le16(d, kPlaceableSize + 12);
    return h;
  }
  if (!PlainHeaderAt(d, 0)) return std::nullopt;
  h.records_at = 2 * size_t{Le16(d, 2)};
  h.size_end = 2 * uint64_t{Le32(d, 6)};
  h.objects = Le16(d, 12);
  std::optional<Header> sized;
  ForEachRecord(d, h.records_at, [&](uint16_t fn, const Params& p) {
    if (fn != kSetWindowExt || p.words() < 2) return true;
    const int ey = p.S(0), ex = p.S(1);
    const int64_t w = std::abs(ex), hh = std::abs(ey);
    if (w != 0 && hh != 0 && w <= kMaxSide && hh <= kMaxSide && w * hh <= max_pixels) {
      h.width = static_cast<int>(w);
      h.height = static_cast<int>(hh);
      h.ext = QPointF(ex, ey);
      sized = h;
    }
    return false;
  });
  return sized;
}

}  // namespace

bool LooksLikeWmf(std::string_view bytes) {
  return (bytes.size() >= 4 && Le32(bytes, 0) == kPlaceableKey) || PlainHeaderAt(bytes, 0);
}

std::optional<QImage> RenderWmf(std::string_view bytes, int64_t max_pixels, Fill* fill,
                                const std::atomic<bool>* cancelled) {
  std::optional<Header> h = ReadHeader(bytes, max_pixels);
  if (!h) return std::nullopt;
  const Fill records = RecordsFill(bytes, h->records_at, h->size_end);
  if (fill) *fill = records;
  if (records != Fill::kWhole) return std::nullopt;
  QImage canvas(h->width, h->height, QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return std::nullopt;
  if (!ForEachBand(canvas, cancelled, [](QImage& band, int) { band.fill(Qt::transparent); }))
    return std::nullopt;
  {
    // Enough work for many layers over the whole picture, but not without end.
    const int64_t budget = int64_t{2'000'000'000} + 16 * int64_t{h->width} * h->height;
    Player player(canvas, h->org, h->ext, budget, max_pixels, cancelled);
    player.SetObjectCount(h->objects);
    ForEachRecord(bytes, h->records_at, [&](uint16_t fn, const Params& p) {
      if (player.OutOfWork()) return false;
      player.Play(fn, p);
      return true;
    });
  }
  if (Cancelled(cancelled)) return std::nullopt;
  return ConvertInBands(canvas, QImage::Format_ARGB32, cancelled);
}

}  // namespace mv::pictures
