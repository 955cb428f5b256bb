// The route record (fare table and position), and the reader of the fare data files
// (*.hy3): a pure parser that tools and fuzzing share, and the loader that route setting calls.
#include "operation/DataIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/MsgBox.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"

namespace DataIo {

namespace {
// The refusals are shown by the panel: through the translation (translations/tarvel_en.ts).
QString T(const char* japanese) { return QCoreApplication::translate("DataIo", japanese); }

QString msgMissing() { return T("指定した系統のデータがありません..."); }
QString msgEmpty() { return T("指定した系統はデータの数が0(未登録)の可能性があります..."); }
QString msgSection() {
  return T("指定した区間はデータの数よりも多いです...") + QStringLiteral("\r\n  ") + T("解決法：正しい区間を入力して下さい.");
}
// The table holds 301 rows: a file with more would leave CurStop and StopCount describing a route the
// table cannot hold, so such a file is refused before anything changes.
QString msgTooMany() {
  return T("指定した系統はデータの数が多すぎます(301件まで)...") + QStringLiteral("\r\n  ") +
         T("解決法：停留所の数を301以下にして下さい.");
}

// Numbers going into the table become 16-bit integers by the file format's conversion rule:
// rounded half to even, 6 when the result does not fit, 13 for text that is no number.
int16_t toInt16(const QVariant& value) {
  double d = 0;
  switch (value.typeId()) {
    case QMetaType::UnknownType:
      return 0;
    case QMetaType::Bool:
      return value.toBool() ? -1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      bool ok = false;
      d = value.toString().trimmed().toDouble(&ok);
      if (!ok) rtRaise(rt::TypeMismatch);
      break;
    }
    default: {
      bool ok = false;
      d = value.toDouble(&ok);
      if (!ok) rtRaise(rt::TypeMismatch);
    }
  }
  if (std::isnan(d)) rtRaise(rt::Overflow);
  d = std::nearbyint(d);
  if (d < -32768.0 || d > 32767.0) rtRaise(rt::Overflow);
  return int16_t(d);
}

// Little-endian reads that report running out of bytes instead of reading past the end.
class ByteReader {
 public:
  explicit ByteReader(const QByteArray& b) : data_(b) {}
  bool i16(int16_t& v) {
    uint16_t u;
    if (!u16(u)) return false;
    v = int16_t(u);
    return true;
  }
  bool u16(uint16_t& v) {
    if (data_.size() - pos_ < 2) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data_.constData()) + pos_;
    v = uint16_t(p[0] | (p[1] << 8));
    pos_ += 2;
    return true;
  }
  bool take(qint64 n, QByteArray& out) {
    if (data_.size() - pos_ < n) return false;
    out = data_.mid(pos_, n);
    pos_ += n;
    return true;
  }
  qint64 pos() const { return pos_; }

 private:
  const QByteArray& data_;
  qint64 pos_ = 0;
};

ReadResult failure(ReadResult r, int number) {
  r.kind = ReadResult::Failure;
  r.errorNumber = number;
  r.message = rtDescription(number);
  r.rows.clear();
  return r;
}
}  // namespace

void ClearFareData(Route& route) { route.FareData = {}; }

void SetFareData(Route& route, int row, int col, const QVariant& value) {
  if (row < 1 || row > kRows || col < 1 || col > kCols + 2) rtRaise(rt::OutOfRange);
  FareRow& r = route.FareData[size_t(row)];
  if (col == 1) {
    r.StopName = value.toString();
  } else if (col == 2) {
    r.SeiriNum = toInt16(value);
  } else {
    r.Col[size_t(col - 2)] = toInt16(value);
  }
}

ReadResult ParseFareBytes(const QByteArray& bytes, int16_t section) {
  ReadResult res;
  res.bytesTotal = bytes.size();
  ByteReader rd(bytes);
  int16_t n = 0;
  if (!rd.i16(n)) return failure(res, rt::PastEndOfFile);
  res.stopCount = n;
  res.bytesUsed = rd.pos();
  if (n == 0) {
    res.kind = ReadResult::Empty;
    res.message = msgEmpty();
    return res;
  }
  // Signed on purpose: a negative N, and N = 1, land here too. A negative N is no route whatever
  // section a caller passes (only sections below 1 would get past the comparison).
  if (int(n) - 1 < int(section) || n < 0) {
    res.kind = ReadResult::SectionTooLarge;
    res.message = msgSection();
    // A section names the stop the trip starts after: 1 to N - 1.
    res.detail = n >= 2 ? T("区間は 1〜%1").arg(int(n) - 1)
                        : T("この系統には区間がありません（停留所が 2 つ未満）");
    return res;
  }
  if (n > kRows) {
    res.kind = ReadResult::TooManyStops;
    res.message = msgTooMany();
    return res;
  }
  res.rows.resize(size_t(n));
  for (int r = 0; r < n; ++r) {
    FareRow& row = res.rows[size_t(r)];
    uint16_t len = 0;
    QByteArray name;
    bool ok = rd.u16(len) && rd.take(len, name) && rd.i16(row.SeiriNum);
    for (int c = 1; ok && c <= kCols; ++c) ok = rd.i16(row.Col[size_t(c)]);
    if (!ok) {
      res.failedRecord = r + 1;
      res.bytesUsed = rd.pos();
      return failure(res, rt::PastEndOfFile);
    }
    row.StopName = sjis::decode(name);
    res.bytesUsed = rd.pos();
  }
  res.kind = ReadResult::Ok;
  return res;
}

ReadResult ReadFareFile(const QString& path, int16_t section) {
  ReadResult res;
  if (path.isEmpty()) return failure(res, rt::BadFileName);
  // The missing-file check only looks: nothing here may create a file of that name.
  const QFileInfo info(path);
  const QString folder = QDir::toNativeSeparators(info.absolutePath());
  if (!info.exists()) {
    if (!info.absoluteDir().exists()) {
      res = failure(res, rt::PathNotFound);
      res.detail = T("%1 のフォルダーがありません（フォルダー: %2）").arg(info.fileName(), folder);
      return res;
    }
    res.kind = ReadResult::Missing;
    res.message = msgMissing();
    res.detail = T("%1 がありません（フォルダー: %2）").arg(info.fileName(), folder);
    return res;
  }
  if (info.isDir()) return failure(res, rt::PathFileAccess);
  QByteArray bytes;
  {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return failure(res, rtFromFile(f));
    // Read no more than the largest usable route: a stray huge file must not fill the memory.
    char buf[65536];
    while (bytes.size() < kMaxFareFileBytes) {
      const qint64 want = std::min<qint64>(qint64(sizeof buf), kMaxFareFileBytes - bytes.size());
      const qint64 got = f.read(buf, want);
      if (got < 0) return failure(res, rtFromFile(f));
      if (got == 0) break;
      bytes.append(buf, got);
    }
  }  // closed here, on every path
  return ParseFareBytes(bytes, section);
}

bool LoadFareFile(Route& route, const QString& path, int16_t section) {
  // Route setting hands over 1..300 already; anything else would point CurStop outside the table.
  section = std::clamp<int16_t>(section, 1, 300);
  const ReadResult res = ReadFareFile(path, section);
  if (res.kind != ReadResult::Ok) {
    MsgBox(res.detail.isEmpty() ? res.message : res.message + QStringLiteral("\r\n") + res.detail, mb::OKOnly);
    return false;
  }
  // The whole file is in hand: only now does anything change, so a refused or cut file leaves the
  // previous route's table and state exactly as they were.
  ClearFareData(route);
  const int n = int(res.rows.size());
  for (int r = 1; r <= n; ++r) {
    const FareRow& src = res.rows[size_t(r - 1)];
    SetFareData(route, r, 1, src.StopName);
    SetFareData(route, r, 2, int(src.SeiriNum));
    for (int c = 3; c <= kCols + 2; ++c) SetFareData(route, r, c, int(src.Col[size_t(c - 2)]));
  }
  route.CurStop = int16_t(section - 1);
  route.StopCount = int16_t(n);
  return true;
}
}  // namespace DataIo
