// Byte-wise operations on code page 932 texts.
#include "platform/TZP4Res.h"

qint32 LenB_ASCII(const QByteArray& text) { return qint32(text.size()); }

QByteArray MidB_ASCII(const QByteArray& text, qint32 first, qint32 count) {
  // Positions count from 1: on "ABCDE", first 2 and count 3 give "BCD". A cut may split a two-byte
  // character.
  if (first < 1 || count <= 0 || first > text.size()) return QByteArray();
  return text.mid(first - 1, count);
}
