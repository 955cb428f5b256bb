// The numbered-ticket plug-in file (*.4SP): a declarative JSON text that the companion library reads
// and draws. Reading and checking live here (QtCore only); nothing in a plug-in is ever run.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace ticket {

// Limits that keep a hostile or broken file from costing more than a ticket is worth.
inline constexpr qint64 kMaxFileBytes = 256 * 1024;
inline constexpr int kMaxSide = 1000;      // ticket width and height, pixels
inline constexpr int kMaxItems = 200;      // drawing items
inline constexpr int kMaxCompanies = 32;   // company entries
inline constexpr int kMaxTextChars = 512;  // a text or barcode template, a company name
inline constexpr int kMaxNotesChars = 8192;
inline constexpr int kMaxCoord = 4000;  // positions and sizes, either sign
inline constexpr int kMaxFontPx = 400;
inline constexpr int kMaxLineWidth = 50;
inline constexpr int kMaxBarcodeData = 128;  // bytes handed to the barcode encoder
inline constexpr int kMaxZeroFill = 20;      // digits of a zero-filled number

// The fourteen fields of the capability record, in the record's order.
inline constexpr std::array<const char*, 14> kCapabilityNames = {
    "Reserved",     "Width",        "Height",   "DatePrint",   "TimePrint", "RouteNoPrint", "StopNamePrint",
    "BarcodePrint", "BarcodeCount", "MaxRoute", "BarcodeMode", "StopFrom",  "StopTo",       "CorpSwitch"};

enum class Align { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Colours as 0xRRGGBB; -1 is "none" (no fill).
struct Text {
  int x = 0, y = 0, width = 0, height = 0;  // the box the text is placed in; 0 width or height: a point
  Align align = Align::Left;
  VAlign valign = VAlign::Top;
  QString face = QStringLiteral("gothic");
  int size = 12;  // pixels
  bool bold = false;
  bool shrink = false;  // smaller type when the text is wider than the box
  qint64 color = 0x000000;
  QString content;   // with {placeholders}
  int zeroFill = 0;  // every number placeholder gets at least this many digits
};
struct Line {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width = 1;
  qint64 color = 0x000000;
  bool dashed = false;
};
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int line = 1;  // 0: no outline
  qint64 color = 0x000000;
  qint64 fill = -1;
  int radius = 0;
};
struct Barcode {
  int x = 0, y = 0, width = 0, height = 0;
  QString symbology;  // one of barcodeSymbologies()
  QString data;       // with {placeholders}
  bool showText = false;
  int zeroFill = 0;  // as for a text
};
struct Item {
  enum Kind { TextItem, LineItem, RectItem, BarcodeItem } kind = TextItem;
  Text text;
  Line line;
  Rect rect;
  Barcode barcode;
};

struct Plugin {
  std::array<qint32, 14> caps{};  // in the capability record's order
  QString name;
  QString notes;
  QStringList companies;
  qint64 background = 0xFFFFFF;
  std::vector<Item> items;
  int width() const { return caps[1]; }
  int height() const { return caps[2]; }
};

// The symbology names a barcode item may use (lower case).
QStringList barcodeSymbologies();

// Reads a plug-in from its bytes (UTF-8 JSON). An empty result with a reason when it is not a usable
// plug-in; no partial plug-in is ever returned.
std::optional<Plugin> parse(const QByteArray& bytes, QString* error = nullptr);
// Reads the file at path (limited to kMaxFileBytes); a missing, unreadable or oversized file fails.
std::optional<Plugin> load(const QString& path, QString* error = nullptr);

// What the placeholders of a ticket stand for at one drawing.
struct Values {
  QString stop;  // stop name
  QString date;  // as handed over: "mm-dd-yyyy" or "yyyy/mm/dd"
  QString time;  // "hh:mm:ss"
  qint64 route = 0;
  qint64 ticket = 0;   // numbered-ticket number
  qint64 stopPos = 0;  // row of the fare table
  QString company;     // the chosen company entry
};
// Replaces {name} and {name:0N} (numbers zero-filled to N digits, N up to 20) by the values; "{{"
// and "}}" are single braces; an unknown name stays as written. {year}, {month}, {day}, {hour},
// {minute} and {second} are taken from the date and time texts (empty when those cannot be read).
// zeroFill is the item's own fill: the digits of every number placeholder that names none itself.
QString expand(const QString& templ, const Values& v, int zeroFill = 0);

}  // namespace ticket
