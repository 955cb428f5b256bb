// Test helper: a fresh start-up of the three windows with the settings file in a folder of the test's own.
#pragma once
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "board/Form1.h"
#include "forms.h"
#include "panel/frmCtl.h"
#include "platform/Clock.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"

namespace fixture {
inline QDateTime fixedNow() { return QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0)); }

// Runs the board's start-up as the program does; the settings file is file (absent when empty bytes).
inline void startUp(const QString& file) {
  clk::setNow(fixedNow);
  Forms::destroyAll();
  mdlIniIo::Ini = IniFile{};
  mdlIniIo::setIniFileNameForTests(file);
  Forms::Form1().Form_Load();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace fixture
