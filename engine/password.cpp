/*
 * Keeps the screen-saver password as a single crypt-style hash line in a file of the data folder,
 * and asks for passwords through a Qt dialog or through a handler that tests install. Setting a
 * password hashes it under a fresh salt and replaces the file. Checking hashes the typed password
 * with the stored hash as its setting, then compares the two strings over every byte. The change
 * flow asks, applies and shows a message, and asks again until it succeeds or the dialog is
 * cancelled. Verification passes at once when no hash file exists. The handler lives in a
 * function-local static that SetPasswordDialogHandler swaps.
 */
#include "engine/password.h"

#include <crypt.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <memory>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/winmgr/winmgr.h"

namespace mv {
namespace {

std::string PasswordPath(std::string_view data_dir) {
  return std::string(data_dir) + std::string(kPasswordFile);
}

// crypt_data is large; keep it off the stack and wipe it after use.
struct CryptArea {
  std::unique_ptr<crypt_data> data = std::make_unique<crypt_data>();
  ~CryptArea() { explicit_bzero(data.get(), sizeof(crypt_data)); }
};

// The hash of the password under `setting` (a fresh salt, or a stored hash); empty on failure.
std::string Hash(std::string_view password, const char* setting) {
  // crypt_r takes a C string, so a password with an embedded NUL would be cut short at it; such
  // input gets the empty result instead of being hashed as its prefix.
  if (password.find('\0') != std::string_view::npos) return {};
  std::string phrase(password);
  CryptArea area;
  const char* out = crypt_r(phrase.c_str(), setting, area.data.get());
  // The temporary copy of the password is wiped as soon as crypt_r has read it.
  explicit_bzero(phrase.data(), phrase.size());
  // A null result, or one starting with '*', counts as failure and gives the empty string that
  // every caller treats as "no hash".
  if (!out || out[0] == '*') return {};
  return out;
}

std::string NewHash(std::string_view password) {
  // Tries yescrypt's prefix first, then SHA-512's. A prefix whose salt cannot be made, or whose
  // hash fails, moves on to the next one; when both fail the result is empty.
  for (const char* prefix : {"$y$", "$6$"}) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A count of 0 asks for the method's default cost, and with no random bytes passed the library
    // gathers its own.
    if (!crypt_gensalt_rn(prefix, 0, nullptr, 0, salt, sizeof salt)) continue;
    std::string hash = Hash(password, salt);
    if (!hash.empty()) return hash;
  }
  return {};
}

// Different lengths answer at once. Equal lengths are scanned to the end, OR-ing each byte
// difference into diff, so the loop does not stop at the first mismatch. For example, "ab" against
// "ax" gives a nonzero diff and answers false.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Created on the first call and empty until a handler is set; Ask and SetPasswordDialogHandler
// share this one object.
PasswordDialogHandler& DialogHandler() {
  static PasswordDialogHandler handler;
  return handler;
}

constexpr const char* kTitleChange = "パスワードの変更";
constexpr const char* kTitleVerify = "Marovinta";

// The Qt dialog behind both kinds: one to three password fields, OK and Cancel.
std::optional<PasswordChange> RunDialog(PasswordDialog kind, bool ask_old, tk::HWND parent) {
  QWidget* owner = nullptr;
  // Only a parent that is a form of this program gives the dialog a Qt owner; any other handle
  // leaves owner null.
  if (tk::Form* form = tk::Form::FromHandle(parent)) owner = form->widget();
  QDialog dialog(owner);
  dialog.setWindowTitle(QString::fromUtf8(kind == PasswordDialog::Change ? kTitleChange : kTitleVerify));
  // The dialog is kept on top only when its owner is, so it cannot end up behind an always-on-top
  // form.
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint,
                       owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  auto* form = new QFormLayout(&dialog);
  auto field = [&](const char* label) {
    auto* edit = new QLineEdit(&dialog);
    edit->setEchoMode(QLineEdit::Password);
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
  };
  QLineEdit* old_edit = nullptr;
  QLineEdit* new_edit = nullptr;
  QLineEdit* confirm_edit = nullptr;
  // Verify shows one field, and Change shows the old-password field only when ask_old is set.
  // Fields that are not shown stay null, and take turns them into empty strings.
  if (kind == PasswordDialog::Verify) {
    old_edit = field("パスワード:");
  } else {
    if (ask_old) old_edit = field("古いパスワード:");
    new_edit = field("新しいパスワード:");
    confirm_edit = field("新しいパスワードの確認入力:");
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("ｷｬﾝｾﾙ"));
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  // Over a window of another program (the host's settings): stay in front of it.
  std::unique_ptr<QWindow> host;
  winmgr::RECT rect;
  // Reached when the parent is not one of this program's forms but still names a live window.
  // dialog.winId() forces the native window to exist, so windowHandle() is non-null before the
  // transient parent is set.
  if (!owner && parent > 0 && winmgr::GetWindowRect(parent, &rect)) {
    host.reset(QWindow::fromWinId(static_cast<WId>(parent)));
    dialog.winId();
    if (host && dialog.windowHandle()) dialog.windowHandle()->setTransientParent(host.get());
  }

  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Each field's text is moved out and the field cleared right after exec returns, whether the
  // dialog was accepted or cancelled.
  auto take = [](QLineEdit* edit) {
    if (!edit) return std::string();
    std::string text = edit->text().toStdString();
    edit->clear();
    return text;
  };
  PasswordChange entry{take(old_edit), take(new_edit), take(confirm_edit)};
  // On Cancel the texts already taken are dropped and nullopt is answered.
  if (!accepted) return std::nullopt;
  return entry;
}

std::optional<PasswordChange> Ask(PasswordDialog kind, bool ask_old, tk::HWND parent) {
  // A non-empty handler answers instead of the dialog; it is not given the parent window.
  if (const PasswordDialogHandler& h = DialogHandler()) return h(kind, ask_old);
  return RunDialog(kind, ask_old, parent);
}

}  // namespace

bool HasScreenSavePassword(std::string_view data_dir) {
  // The file's presence alone counts as a password being set; its content is only looked at by
  // CheckScreenSavePassword.
  return files::GetAttr(PasswordPath(data_dir)).has_value();
}

bool SetScreenSavePassword(std::string_view data_dir, std::string_view password) {
  const std::string path = PasswordPath(data_dir);
  // An empty password removes the file: true when there was none, or when the delete worked.
  if (password.empty()) return !HasScreenSavePassword(data_dir) || files::DeleteFile(path);
  const std::string hash = NewHash(password);
  if (hash.empty()) return false;
  // Made owner-only before the first write; the rewrite keeps the file's mode.
  bool made = false;
  // O_EXCL makes open fail when the file already exists, so an existing file keeps its mode and
  // made stays false. O_NOFOLLOW refuses a symlink at the path.
  if (std::optional<std::filesystem::path> host = files::HostPath(path)) {
    const int fd = open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      made = true;
      close(fd);
    }
  }
  if (files::ReplaceFile(path, hash + "\n")) return true;
  // An empty hash file would refuse every password.
  if (made) files::DeleteFile(path);
  return false;
}

bool CheckScreenSavePassword(std::string_view data_dir, std::string_view password) {
  if (!HasScreenSavePassword(data_dir)) return true;
  // The read is limited to 4096 bytes, and a failed read refuses the password.
  std::optional<std::string> stored = files::ReadWholeFile(PasswordPath(data_dir), 4096);
  if (!stored) return false;
  while (!stored->empty() && (stored->back() == '\n' || stored->back() == '\r')) stored->pop_back();
  // A stored value that is empty or does not start with '$' is refused here and never reaches
  // crypt_r as a setting.
  if (stored->empty() || stored->front() != '$') return false;
  // With the stored hash as its setting, crypt_r takes the method and salt from it. The right
  // password therefore reproduces the stored string byte for byte.
  const std::string hash = Hash(password, stored->c_str());
  return !hash.empty() && SameBytes(hash, *stored);
}

PasswordChangeResult ApplyPasswordChange(std::string_view data_dir, const PasswordChange& entry) {
  // With no password set this check passes whatever old password was typed.
  if (!CheckScreenSavePassword(data_dir, entry.old_password)) return PasswordChangeResult::WrongOld;
  // An empty new password with a matching confirmation reaches SetScreenSavePassword, which
  // removes the password.
  if (entry.new_password != entry.confirm) return PasswordChangeResult::Mismatch;
  return SetScreenSavePassword(data_dir, entry.new_password) ? PasswordChangeResult::Changed
                                                             : PasswordChangeResult::Failed;
}

void ChangeScreenSavePassword(std::string_view data_dir, tk::HWND parent) {
  // Each round opens a fresh dialog and reads again whether a password is set, which decides
  // whether the old-password field is shown.
  for (;;) {
    std::optional<PasswordChange> entry =
        Ask(PasswordDialog::Change, HasScreenSavePassword(data_dir), parent);
    if (!entry) return;
    const char* message = nullptr;
    switch (ApplyPasswordChange(data_dir, *entry)) {
      case PasswordChangeResult::Changed:
        return;
      case PasswordChangeResult::WrongOld:
        message = "古いパスワードが正しくありません。";
        break;
      case PasswordChangeResult::Mismatch:
        message = "新しいパスワードと確認入力が一致しません。";
        break;
      case PasswordChangeResult::Failed:
        message = "パスワードを保存できませんでした。";
        break;
    }
    tk::MsgBox(message, tk::vbOKOnly | tk::vbExclamation, kTitleChange);
  }
}

bool VerifyScreenSavePassword(std::string_view data_dir, tk::HWND hwnd) {
  if (!HasScreenSavePassword(data_dir)) return true;
  // The typed password comes back in old_password, the only field the verify dialog fills.
  std::optional<PasswordChange> entry = Ask(PasswordDialog::Verify, true, hwnd);
  return entry && CheckScreenSavePassword(data_dir, entry->old_password);
}

PasswordDialogHandler SetPasswordDialogHandler(PasswordDialogHandler handler) {
  // The previous handler is moved out and returned, and the static then takes the new one.
  PasswordDialogHandler old = std::move(DialogHandler());
  DialogHandler() = std::move(handler);
  return old;
}

}  // namespace mv
