// Test helper: writes settings-file bytes field by field, straight from the layout tables, so the
// tests do not check the writer against itself.
#pragma once
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>

#include "platform/ShiftJis.h"

struct IniBytes {
  QByteArray b;
  IniBytes& i16(int v) {
    const quint16 x = qToLittleEndian(quint16(int16_t(v)));
    b.append(reinterpret_cast<const char*>(&x), 2);
    return *this;
  }
  IniBytes& i32(qint64 v) {
    const quint32 x = qToLittleEndian(quint32(v));
    b.append(reinterpret_cast<const char*>(&x), 4);
    return *this;
  }
  IniBytes& text(const QString& s) {
    const QByteArray t = sjis::encode(s);
    i16(int(t.size()));
    b.append(t);
    return *this;
  }
};
