// The one function through which every message box of the program goes, with its test seam.
#pragma once
#include <QString>
#include <functional>

// Button and icon flags, and the answers, numbered as the settings and callers store them.
namespace mb {
enum : int {
  OKOnly = 0,
  OKCancel = 1,
  YesNo = 4,
  Critical = 16,
  Question = 32,
  Exclamation = 48,
  Information = 64,
};
enum : int { OK = 1, Cancel = 2, Yes = 6, No = 7 };
}  // namespace mb

// The application's title, used when a box names none.
inline constexpr const char* kAppTitle = "TarvelRiz4";

// Shows a modal message box; buttons is a sum of mb:: flags; an empty title means kAppTitle.
// Returns the answer (mb::OK, mb::Yes, ...).
int MsgBox(const QString& prompt, int buttons = mb::OKOnly, const QString& title = QString());

// Whoever shows the boxes: the windows install a real one; tests install a recorder.
using MsgBoxHandler = std::function<int(const QString& prompt, int buttons, const QString& title)>;
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);  // returns the previous handler
