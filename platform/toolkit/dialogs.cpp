// The common dialogs on Qt's own dialogs (the same on every desktop, filters without case).
#include "platform/toolkit/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace mv::tk {

namespace {

template <class Handler>
Handler& Current() {
  static Handler h;
  return h;
}

template <class Handler>
Handler Replace(Handler handler) {
  Handler old = std::move(Current<Handler>());
  Current<Handler>() = std::move(handler);
  return old;
}

QString Q(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

QWidget* OwnerWidget(Form* owner) {
  return owner ? owner->widget() : nullptr;
}

}  // namespace

std::optional<std::filesystem::path> GetOpenFileName(Form* owner, const OpenFileCall& call) {
  if (const auto& h = Current<OpenFileHandler>()) return h(call);
  // "*.bmp;*.gif" becomes Qt's "Name (*.bmp *.gif)".
  QStringList patterns = Q(call.filterPattern).split(';', Qt::SkipEmptyParts);
  for (QString& p : patterns) p = p.trimmed();
  QFileDialog dlg(OwnerWidget(owner), Q(call.title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setNameFilter(Q(call.filterName) + " (" + patterns.join(' ') + ")");
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dlg.selectedFiles().front().toStdString());
}

OpenFileHandler SetOpenFileHandler(OpenFileHandler handler) {
  return Replace(std::move(handler));
}

std::optional<gdi::COLORREF> ChooseColor(Form* owner, const ChooseColorCall& call) {
  if (const auto& h = Current<ChooseColorHandler>()) return h(call);
  for (int i = 0; i < 16; ++i)
    QColorDialog::setCustomColor(i, QColor::fromRgb(gdi::ToPixel(call.custom[static_cast<size_t>(i)])));
  QColorDialog dlg(QColor::fromRgb(gdi::ToPixel(call.initial)), OwnerWidget(owner));
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  const QColor c = dlg.selectedColor();
  if (!c.isValid()) return std::nullopt;
  return gdi::RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                  static_cast<uint8_t>(c.blue()));
}

ChooseColorHandler SetChooseColorHandler(ChooseColorHandler handler) {
  return Replace(std::move(handler));
}

std::optional<std::filesystem::path> BrowseForFolder(Form* owner, const BrowseFolderCall& call) {
  if (const auto& h = Current<BrowseFolderHandler>()) return h(call);
  const QString dir =
      QFileDialog::getExistingDirectory(OwnerWidget(owner), Q(call.title), QDir::homePath(),
                                        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (dir.isEmpty()) return std::nullopt;
  return std::filesystem::path(dir.toStdString());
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
  if (index < 0 || index >= static_cast<int>(std::size(kScheme))) return 0;
  const uint32_t rgb = kScheme[index];
  return gdi::RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

}  // namespace mv::tk
