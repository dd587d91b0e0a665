// The screen-saver password of the 95/98/Me family's branch: the change dialog that mode "A"
// opens, and the check the end of the show makes. Only a salted hash is kept, in the data
// folder; never the password itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/toolkit/toolkit.h"

namespace mv {

inline constexpr std::string_view kPasswordFile = "\\Marovinta_Pwd.dat";

// Whether a password is set (its hash file exists).
bool HasScreenSavePassword(std::string_view data_dir);
// Sets the password; an empty one removes it. False when the hash could not be made or stored.
bool SetScreenSavePassword(std::string_view data_dir, std::string_view password);
// True when no password is set or this one matches. A hash file that cannot be read or checked
// refuses.
bool CheckScreenSavePassword(std::string_view data_dir, std::string_view password);

// What the user typed into the change dialog.
struct PasswordChange {
  std::string old_password, new_password, confirm;
};
enum class PasswordChangeResult { Changed, WrongOld, Mismatch, Failed };
// Checks the old password (when one is set) and that both new entries agree, then stores it.
PasswordChangeResult ApplyPasswordChange(std::string_view data_dir, const PasswordChange& entry);

// The password-change dialog (PwdChangePasswordA's place), modal over the window `parent` (a
// form of this program or a window of another one; 0 for none). It asks again after a wrong old
// password or two new ones that differ, with a message; cancelling changes nothing.
void ChangeScreenSavePassword(std::string_view data_dir, tk::HWND parent);
// Asks for the password over the window hwnd (VerifyScreenSavePwd's place). True when it is
// accepted or none is set; a wrong one, a cancelled dialog or a failed check refuses.
bool VerifyScreenSavePassword(std::string_view data_dir, tk::HWND hwnd);

// Tests answer the dialogs: the handler gets whether the old-password field is asked and returns
// the entries, or nullopt to cancel. The verify dialog reads only `old_password`. An empty
// handler restores the real dialogs.
enum class PasswordDialog { Change, Verify };
using PasswordDialogHandler = std::function<std::optional<PasswordChange>(PasswordDialog kind, bool ask_old)>;
PasswordDialogHandler SetPasswordDialogHandler(PasswordDialogHandler handler);

}  // namespace mv
