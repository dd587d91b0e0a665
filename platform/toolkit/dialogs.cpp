// The common dialogs on Qt's own dialogs (the same on every desktop, filters without case).
#include "platform/toolkit/dialogs.h"

#include <qdrawutil.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QVBoxLayout>
#include <map>

#include "platform/gdi/qt_color.h"

namespace mv::tk {

namespace {

// One handler of each type for the whole run, held in a function-local static; it starts as an
// empty function, and while it is empty the real dialog is shown.
template <class Handler>
Handler& Current() {
  static Handler h;
  return h;
}

// Moves the current handler out before storing the new one, so the caller gets the old one back
// and can put it back later.
template <class Handler>
Handler Replace(Handler handler) {
  Handler old = std::move(Current<Handler>());
  Current<Handler>() = std::move(handler);
  return old;
}

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// With no owner form, the dialog has no parent widget.
QWidget* OwnerWidget(Form* owner) {
  return owner ? owner->widget() : nullptr;
}

// The folder each place's dialogs were last left in, kept only in memory and emptied by
// ForgetDialogFolders.
std::map<DialogPlace, std::filesystem::path>& LastFolders() {
  static std::map<DialogPlace, std::filesystem::path> folders;
  return folders;
}

// An empty string when Qt knows no such location or it is not an existing directory, so callers
// can fall back to the next choice.
QString ExistingFolder(QStandardPaths::StandardLocation location) {
  const QString dir = QStandardPaths::writableLocation(location);
  return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

// Where a dialog of the place opens, and where it was left.
QString StartIn(DialogPlace place) {
  return QString::fromStdString(DialogFolder(place).string());
}
// Called after the dialog closes, whether it was accepted or cancelled, so a cancelled dialog
// still moves the place's start folder.
void Remember(DialogPlace place, const QFileDialog& dlg) {
  LastFolders()[place] = dlg.directory().absolutePath().toStdString();
}

// A colour to click: a sunken well, framed while chosen.
class ColorWell : public QAbstractButton {
 public:
  // Checkable so the exclusive button group keeps at most one well chosen; StrongFocus lets Tab
  // and clicks give it focus.
  ColorWell(const QColor& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setCheckable(true);
    setFixedSize(24, 20);
    setFocusPolicy(Qt::StrongFocus);
  }
  const QColor& color() const { return color_; }

 protected:
  // A solid outer frame marks the chosen well, a dotted one a focused well that is not chosen; the
  // colour fills the well 3 pixels in, inside a 1-pixel sunken edge.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (isChecked() || hasFocus()) {
      p.setPen(QPen(palette().color(QPalette::WindowText), 1, isChecked() ? Qt::SolidLine : Qt::DotLine));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect well = rect().adjusted(3, 3, -3, -3);
    qDrawShadePanel(&p, well, palette(), true, 1);
    p.fillRect(well.adjusted(1, 1, -1, -1), color_);
  }

 private:
  QColor color_;
};

}  // namespace

// A remembered folder counts only while it still exists as a directory; otherwise Pictures tries
// pictures, then desktop, then home, and Music tries music, then home.
std::filesystem::path DialogFolder(DialogPlace place) {
  if (auto it = LastFolders().find(place);
      it != LastFolders().end() && QFileInfo(QString::fromStdString(it->second.string())).isDir())
    return it->second;
  QString dir = ExistingFolder(place == DialogPlace::Music ? QStandardPaths::MusicLocation
                                                           : QStandardPaths::PicturesLocation);
  if (dir.isEmpty() && place == DialogPlace::Pictures) dir = ExistingFolder(QStandardPaths::DesktopLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return dir.toStdString();
}

void ForgetDialogFolders() {
  LastFolders().clear();
}

std::optional<std::filesystem::path> GetOpenFileName(Form* owner, const OpenFileCall& call) {
  if (const auto& h = Current<OpenFileHandler>()) return h(call);
  // "*.bmp;*.gif" becomes Qt's "Name (*.bmp *.gif)".
  QStringList patterns = Q(call.filter_pattern).split(';', Qt::SkipEmptyParts);
  // Spaces around the patterns are trimmed: "Pictures" with "*.bmp; *.gif" becomes "Pictures
  // (*.bmp *.gif)".
  for (QString& p : patterns) p = p.trimmed();
  QFileDialog dlg(OwnerWidget(owner), Q(call.title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setNameFilter(Q(call.filter_name) + " (" + patterns.join(' ') + ")");
  dlg.setDirectory(StartIn(call.place));
  // Worked out before Remember, which must run on both paths.
  const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
  Remember(call.place, dlg);
  if (!chosen) return std::nullopt;
  return std::filesystem::path(dlg.selectedFiles().front().toStdString());
}

OpenFileHandler SetOpenFileHandler(OpenFileHandler handler) {
  return Replace(std::move(handler));
}

std::optional<gdi::COLORREF> ChooseColor(Form* owner, const ChooseColorCall& call) {
  if (const auto& h = Current<ChooseColorHandler>()) return h(call);
  // Our own small dialog: Qt's always lets the user mix colours and keep custom ones.
  QDialog dlg(OwnerWidget(owner));
  dlg.setWindowTitle(Q("色の設定"));
  auto* layout = new QVBoxLayout(&dlg);
  // Exclusive by default: checking one well unchecks the one checked before.
  QButtonGroup wells;
  auto add_wells = [&](const QString& caption, int rows, int columns, auto color_at) {
    layout->addWidget(new QLabel(caption, &dlg));
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        auto* well = new ColorWell(color_at(row, column), &dlg);
        wells.addButton(well);
        grid->addWidget(well, row, column);
      }
    layout->addLayout(grid);
  };
  // Qt's basic colours run down the columns.
  add_wells(Q("基本色"), 6, 8,
            [](int row, int column) { return QColorDialog::standardColor(row + 6 * column); });
  // row * 8 + column covers indexes 0 to 15 over the 2 × 8 grid, matching the 16 custom colours.
  add_wells(Q("作成した色"), 2, 8, [&](int row, int column) {
    return gdi::ToQColor(call.custom[static_cast<size_t>(row * 8 + column)]);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Cancel)->setText(Q("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  layout->addWidget(buttons);
  // The dialog keeps the size its layout asks for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  const auto* chosen = static_cast<const ColorWell*>(wells.checkedButton());
  // OK pressed with no well chosen answers the colour the call started from.
  if (!chosen) return call.initial;
  const QColor c = chosen->color();
  return gdi::RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                  static_cast<uint8_t>(c.blue()));
}

ChooseColorHandler SetChooseColorHandler(ChooseColorHandler handler) {
  return Replace(std::move(handler));
}

std::optional<std::filesystem::path> BrowseForFolder(Form* owner, const BrowseFolderCall& call) {
  // As with the other dialogs, a set handler answers instead of the dialog.
  if (const auto& h = Current<BrowseFolderHandler>()) return h(call);
  QFileDialog dlg(OwnerWidget(owner), Q(call.title));
  dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setDirectory(StartIn(call.place));
  const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
  Remember(call.place, dlg);
  if (!chosen) return std::nullopt;
  return std::filesystem::path(dlg.selectedFiles().front().toStdString());
}

BrowseFolderHandler SetBrowseFolderHandler(BrowseFolderHandler handler) {
  return Replace(std::move(handler));
}

gdi::COLORREF GetSysColor(int index) {
  // The classic desktop scheme, as 0xRRGGBB.
  static constexpr uint32_t kScheme[] = {0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000,
                                         0x000000, 0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A,
                                         0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF,
                                         0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1};
  // Negative indexes and indexes past the table's last entry answer 0.
  if (index < 0 || index >= static_cast<int>(std::size(kScheme))) return 0;
  const uint32_t rgb = kScheme[index];
  // Each byte is taken out of the 0xRRGGBB value: 0x123456 gives red 0x12, green 0x34 and blue
  // 0x56.
  return gdi::RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

}  // namespace mv::tk
