// The system's common dialogs (open a file, choose a colour, choose a folder) and its colour
// table. Each dialog is modal over its owner; tests answer them through a handler instead.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/toolkit/toolkit.h"

namespace mv::tk {

// Where the file and folder dialogs open. The dialogs of one place open in the folder the user
// was last in with one of them (within this run); the first one in the place's own folder: for
// pictures the user's pictures folder, else the desktop, else home; for music the user's music
// folder, else home.
enum class DialogPlace { Pictures, Music };
std::filesystem::path DialogFolder(DialogPlace place);
// Forgets the folders the dialogs were last in.
void ForgetDialogFolders();

// The open-file dialog: one filter (its description and its patterns, "*.bmp;*.gif"), letters
// of the patterns matching either case. Answers the chosen file's host path, nullopt when the
// dialog was cancelled.
struct OpenFileCall {
  std::string title;
  std::string filter_name;
  std::string filter_pattern;
  DialogPlace place = DialogPlace::Pictures;
};
std::optional<std::filesystem::path> GetOpenFileName(Form* owner, const OpenFileCall& call);
using OpenFileHandler = std::function<std::optional<std::filesystem::path>(const OpenFileCall&)>;
// Replaces how the dialog is shown (an empty handler restores the dialog); answers the old one.
OpenFileHandler SetOpenFileHandler(OpenFileHandler handler);

// The colour dialog: the basic colours and the 16 custom colours to choose from; nothing can be
// mixed or added. Answers the colour chosen (0x00BBGGRR), `initial` when OK is pressed before
// any is, nullopt when cancelled.
struct ChooseColorCall {
  gdi::COLORREF initial = 0;
  std::array<gdi::COLORREF, 16> custom{};
};
std::optional<gdi::COLORREF> ChooseColor(Form* owner, const ChooseColorCall& call);
using ChooseColorHandler = std::function<std::optional<gdi::COLORREF>(const ChooseColorCall&)>;
ChooseColorHandler SetChooseColorHandler(ChooseColorHandler handler);

// The folder browser. Answers the chosen folder's host path, nullopt when cancelled.
struct BrowseFolderCall {
  std::string title;
  DialogPlace place = DialogPlace::Pictures;
};
std::optional<std::filesystem::path> BrowseForFolder(Form* owner, const BrowseFolderCall& call);
using BrowseFolderHandler = std::function<std::optional<std::filesystem::path>(const BrowseFolderCall&)>;
BrowseFolderHandler SetBrowseFolderHandler(BrowseFolderHandler handler);

// The classic system colours by their indexes (0 scroll bar, 1 desktop, ... 15 button face,
// 16 button shadow ... 24 tool-tip background); 0 for an index outside the table.
gdi::COLORREF GetSysColor(int index);

}  // namespace mv::tk
