// Test helper: writes fare data files byte for byte (count, then name length, name, ticket number,
// 150 columns per stop), so tests do not depend on the reader they test.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <functional>

#include "platform/ShiftJis.h"

namespace hy3 {
inline void put16(QByteArray& b, int v) {
  const qint16 x = qToLittleEndian(qint16(v));
  b.append(reinterpret_cast<const char*>(&x), 2);
}

// col(stop, c) gives Col(c) of stop (both 1-based); name(stop) the stop's name.
inline QByteArray route(int stops, const std::function<QString(int)>& name, const std::function<int(int, int)>& col) {
  QByteArray b;
  put16(b, stops);
  for (int s = 1; s <= stops; ++s) {
    const QByteArray n = sjis::encode(name(s));
    put16(b, int(n.size()));
    b.append(n);
    put16(b, s);
    for (int c = 1; c <= 150; ++c) put16(b, col(s, c));
  }
  return b;
}

inline bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}
}  // namespace hy3
