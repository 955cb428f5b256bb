// The settings file's byte layout: records one after another, little-endian, texts as a 16-bit byte
// count and that many Shift_JIS bytes; no header, no padding.
#include "settings/IniRecords.h"

#include "platform/RtError.h"
#include "platform/ShiftJis.h"

namespace ini {
namespace {
class Writer {
 public:
  void i16(int16_t v) { put(uint32_t(uint16_t(v)), 2); }
  void i32(int32_t v) { put(uint32_t(v), 4); }
  void u32(uint32_t v) { put(v, 4); }
  // A text longer than a 16-bit count can say is cut at the count: the file cannot hold more.
  void text(const QString& s) {
    QByteArray b = sjis::encode(s);
    if (b.size() > 0xFFFF) b.truncate(0xFFFF);
    put(uint32_t(b.size()), 2);
    out.append(b);
  }
  QByteArray out;

 private:
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  }
};

// Reads from the bytes in hand and never past their end: running out is failure 62, and the field
// that ran out keeps its old value.
class Reader {
 public:
  explicit Reader(const QByteArray& b) : b_(b) {}
  void i16(int16_t& v) { v = int16_t(uint16_t(get(2))); }
  void i32(int32_t& v) { v = int32_t(get(4)); }
  void u32(uint32_t& v) { v = get(4); }
  void text(QString& s) {
    const qsizetype start = pos_;
    const uint32_t n = get(2);
    if (qsizetype(n) > b_.size() - pos_) {
      pos_ = start;
      throw RtException(rt::PastEndOfFile);
    }
    s = sjis::decode(b_.mid(pos_, n));
    pos_ += n;
  }

 private:
  uint32_t get(int n) {
    if (b_.size() - pos_ < n) throw RtException(rt::PastEndOfFile);
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(uint8_t(b_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }
  const QByteArray& b_;
  qsizetype pos_ = 0;
};

// Counts the bytes of the largest file: every text at the most a 16-bit count can say.
class Sizer {
 public:
  void i16(int16_t) { bytes += 2; }
  void i32(int32_t) { bytes += 4; }
  void u32(uint32_t) { bytes += 4; }
  void text(const QString&) { bytes += 2 + 0xFFFF; }
  qint64 bytes = 0;
};

// One walk over the records in file order serves both directions, so the order is written once.
template <class IO>
void walk(IO& io, std::conditional_t<std::is_same_v<IO, Writer>, const IniFile, IniFile>& f) {
  io.text(f.DataDir.FareDir);
  io.text(f.DataDir.TapeDir);

  auto& p = f.Panel;
  io.i16(p.Check1);
  for (auto& c : p.Command5) io.u32(c);
  io.i16(p.Combo2);
  io.i16(p.Check2);
  io.i16(p.Option3_0);
  io.i16(p.Option3_1);
  io.i16(p.Option3_7);
  io.i16(p.Option3_6);
  io.i16(p.Option3_3);
  io.i16(p.Option3_2);
  io.i16(p.Option3_4);
  io.i16(p.Option3_5);
  for (auto& t : p.txtSelectPanel) io.text(t);

  auto& d = f.Degit;
  for (auto& c : d.Command8) io.u32(c);
  io.i16(d.Check3_0);
  io.i16(d.Combo4_0);
  io.i16(d.Check3_4);
  io.i16(d.Check3_1);
  io.i16(d.Combo4_1);
  io.i16(d.Check3_2);
  io.i16(d.Combo4_2);
  io.i16(d.Check3_3);
  io.i16(d.Combo4_4);  // the column stands before the cell
  io.i16(d.Combo4_3);

  auto& c = f.Chimei;
  for (auto& x : c.Command9) io.u32(x);
  io.i16(c.Combo3);
  io.i16(c.Check4);

  auto& s = f.Sound;
  io.text(s.txtSelectSound0);
  io.text(s.txtSelectSound1);
  io.i16(s.Option2_0);
  io.i16(s.Option2_1);
  io.i16(s.Option6_0);
  io.i16(s.Option6_1);
  io.text(s.txtSelectSound7);
  io.i16(s.Combo1);
  io.text(s.txtSelectSound8);
  io.text(s.txtSelectSound9);
  io.text(s.txtSelectSound10);
  io.i16(s.Option2_2);
  io.i16(s.Option2_3);
  io.i16(s.Option7_0);
  io.i16(s.Option7_1);
  io.text(s.txtSelectSound3);
  io.text(s.txtSelectSound4);
  io.text(s.txtSelectSound5);
  io.text(s.txtSelectSound6);

  auto& sp = f.SeirikenPrev;
  io.i16(sp.chkUseSeiriPrev);
  io.text(sp.txtSeiriPlgDir);
  io.i16(sp.Option4_0);
  io.i16(sp.Option4_1);
  io.i16(sp.Option4_2);
  io.text(sp.Label10);

  auto& cd = f.CtrlData;
  io.i16(cd.HiddenFace);
  io.i32(cd.HScroll1_0);
  io.i32(cd.HScroll1_1);
  io.i16(cd.Check2);
  io.i16(cd.Check4);
  io.i32(cd.Left);
  io.i32(cd.Top);

  io.i32(f.Form.Left);
  io.i32(f.Form.Top);

  for (auto& x : f.CustColors) io.u32(x);

  // The cell count: always written as 30, read and thrown away; thirty records follow whatever it says.
  if constexpr (std::is_same_v<IO, Writer>) {
    io.i16(30);
  } else {
    int16_t discarded = 0;
    io.i16(discarded);
  }

  for (auto& cell : f.Cells) {
    io.i16(cell.Shift);
    io.i16(cell.ZeroMode);
    io.i16(cell.FillZero);
  }
}
}  // namespace

QByteArray serialize(const IniFile& f) {
  Writer w;
  w.out.reserve(418 + 256);
  walk(w, f);
  return w.out;
}

qint64 maxFileBytes() {
  static const qint64 n = [] {
    Sizer s;
    IniFile f;
    walk(s, f);
    return s.bytes;
  }();
  return n;
}

int parse(const QByteArray& bytes, IniFile& out) {
  Reader r(bytes);
  try {
    walk(r, out);
  } catch (const RtException& e) {
    return e.number();
  }
  return 0;
}
}  // namespace ini
