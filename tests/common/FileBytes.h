// Whole files as bytes, for tests that write inputs and compare outputs.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; empty when it cannot be opened.
inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with bytes; false when any byte could not be written.
inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
