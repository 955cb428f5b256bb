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

// Offsets of a few fields in a file whose texts before them are empty (for damaging one value).
namespace iniOffset {
constexpr int PanelCheck1 = 4;                  // after the two empty folder texts
constexpr int PanelCombo2 = PanelCheck1 + 2 + 12;
constexpr int PanelOption3_0 = PanelCombo2 + 4;  // after Combo2 and Check2
constexpr int DegitStart = PanelOption3_0 + 16 + 6;
constexpr int DegitCombo4_0 = DegitStart + 12 + 2;
constexpr int ChimeiStart = DegitStart + 32;
constexpr int ChimeiCombo3 = ChimeiStart + 8;
constexpr int SoundStart = ChimeiStart + 12;
}  // namespace iniOffset
