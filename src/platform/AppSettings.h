// The program's own settings file beside the executable ("584.ini"): everything beyond the board's
// settings file (.in4, whose layout is fixed) keeps its settings here, each feature in its own group.
#pragma once
#include <QSettings>
#include <QString>
#include <memory>

namespace appsettings {
// The file: exeDir()/<exe base name>.ini, unless a test has set another.
QString path();
// Tests point the settings at a file of their own (empty: back to the file beside the executable).
void setPathForTests(const QString& file);
// A settings object on the file (INI format, UTF-8 keys and values).
std::unique_ptr<QSettings> open();
}  // namespace appsettings
