// The program's own settings file ("584.ini", in the settings folder of platform/Home.h, beside the
// board's 584.in4): everything beyond the board's settings file (.in4, whose layout is fixed) keeps
// its settings here, each feature in its own group.
#pragma once
#include <QSettings>
#include <QString>
#include <memory>

namespace appsettings {
// The file: <settings folder>/<exe base name>.ini (home::settingsFile), unless a test has set another.
QString path();
// Tests point the settings at a file of their own (empty: back to the file beside the executable).
void setPathForTests(const QString& file);
// A settings object on the file (INI format, UTF-8 keys and values).
std::unique_ptr<QSettings> open();
}  // namespace appsettings
