// Reading and checking of the numbered-ticket plug-in file, and the placeholders of its texts.
// Every value is checked against a limit before it is kept, so the drawing never sees a surprise.
#include "preview/TicketPlugin.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace ticket {
namespace {

// The first failure found; the reader stops there.
struct Reader {
  // Empty means no failure so far, which is what ok() tests. Once a text is in here, nothing read
  // through this Reader may be used: parse() drops the whole plug-in.
  QString error;
  bool ok() const { return error.isEmpty(); }
  void fail(const QString& what) {
    // Keeps the first reason only. Callers may go on reading after a failure and call this again
    // without the later messages hiding the real cause.
    if (error.isEmpty()) error = what;
  }

  // An integral number within [lo, hi]; absent keys give def.
  int integer(const QJsonObject& o, const char* key, int def, qint64 lo, qint64 hi) {
    // An absent key and a wrong one are kept apart: absent gives def without a failure and without
    // a range check. A caller that needs the key must test for it or choose a def it can
    // recognise.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    // The range is tested on the double, before the cast, so a huge number never reaches int(). 12
    // and 12.0 both pass as 12; 12.5 fails the floor test, and a text such as "12" fails because
    // it is no JSON number.
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi)) {
      fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(lo).arg(hi));
      return def;
    }
    return int(d);
  }
  bool boolean(const QJsonObject& o, const char* key, bool def) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    // A wrong type is recorded and reading goes on with def, which toBool(def) gives for anything
    // that is not a boolean.
    if (!v.isBool()) fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v.toBool(def);
  }
  QString string(const QJsonObject& o, const char* key, const QString& def, int maxChars) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    if (!v.isString()) {
      fail(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
      return def;
    }
    QString s = v.toString();
    // The overlong text is still returned, but the recorded failure makes parse() refuse the
    // plug-in.
    if (s.size() > maxChars)
      fail(QStringLiteral("\"%1\" is longer than %2 characters").arg(QLatin1String(key)).arg(maxChars));
    return s;
  }
  // "#rrggbb"; allowNone lets "none" stand for no colour.
  qint64 colour(const QJsonObject& o, const char* key, qint64 def, bool allowNone = false) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    // A value that is not a string gives an empty text here, so it cannot pass for "none" and is
    // refused by the isString test below.
    const QString s = v.toString();
    if (allowNone && s == QLatin1String("none")) return -1;
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!v.isString() || !hex.match(s).hasMatch()) {
      fail(QStringLiteral("\"%1\" must be a colour written #rrggbb").arg(QLatin1String(key)));
      return def;
    }
    // The pattern has guaranteed six hex digits, so the conversion needs no check of its own:
    // "#FF8000" becomes 0xFF8000.
    return s.mid(1).toLongLong(nullptr, 16);
  }
  template <typename E>
  E choice(const QJsonObject& o, const char* key, E def, std::initializer_list<std::pair<const char*, E>> names) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    // The comparison is case-sensitive. A value that is not a string reads as an empty text,
    // matches no name and ends in the failure below.
    for (const auto& [n, e] : names)
      if (v.toString() == QLatin1String(n)) return e;
    fail(QStringLiteral("\"%1\" has a value this program does not know").arg(QLatin1String(key)));
    return def;
  }
};

// Fills the one member of Item that belongs to the type and leaves the others at their defaults.
// Failures are left in r while an item is returned all the same, so the caller must test r.ok()
// before relying on it. w and h are the ticket's size, used as defaults for lines and rectangles.
Item readItem(Reader& r, const QJsonObject& o, int w, int h) {
  Item it;
  const QString type = o.value(QLatin1String("type")).toString();
  // Positions may be negative, so an item can start left of or above the ticket; extents below may
  // not.
  auto coord = [&](const char* key, int def = 0) { return r.integer(o, key, def, -kMaxCoord, kMaxCoord); };
  auto extent = [&](const char* key, int def = 0) { return r.integer(o, key, def, 0, kMaxCoord); };
  if (type == QLatin1String("text")) {
    it.kind = Item::TextItem;
    Text& t = it.text;
    t.x = coord("x");
    t.y = coord("y");
    t.width = extent("width");
    t.height = extent("height");
    t.align = r.choice<Align>(o, "align", Align::Left,
                              {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}});
    t.valign = r.choice<VAlign>(o, "valign", VAlign::Top,
                                {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}});
    t.face = r.string(o, "face", t.face, 64);
    t.size = r.integer(o, "size", t.size, 1, kMaxFontPx);
    t.bold = r.boolean(o, "bold", false);
    t.shrink = r.boolean(o, "shrink", false);
    t.color = r.colour(o, "color", t.color);
    // string() accepts an absent key, so the need for "text" has to be tested separately. A
    // present but empty text is allowed.
    if (!o.contains(QLatin1String("text"))) r.fail(QStringLiteral("a text item needs \"text\""));
    t.content = r.string(o, "text", QString(), kMaxTextChars);
    t.zeroFill = r.integer(o, "zeroFill", 0, 0, kMaxZeroFill);
  } else if (type == QLatin1String("line")) {
    it.kind = Item::LineItem;
    Line& l = it.line;
    l.x1 = coord("x1");
    l.y1 = coord("y1");
    // With no coordinates given, the line runs from (0,0) to (w,0), across the ticket's top edge.
    l.x2 = coord("x2", w);
    l.y2 = coord("y2");
    l.width = r.integer(o, "width", 1, 1, kMaxLineWidth);
    l.color = r.colour(o, "color", l.color);
    l.dashed = r.boolean(o, "dashed", false);
  } else if (type == QLatin1String("rect")) {
    it.kind = Item::RectItem;
    Rect& b = it.rect;
    b.x = coord("x");
    b.y = coord("y");
    // Without a width and height the rectangle takes the ticket's full size, so an item with
    // nothing but its type frames the ticket.
    b.width = extent("width", w);
    b.height = extent("height", h);
    b.line = r.integer(o, "line", 1, 0, kMaxLineWidth);
    b.color = r.colour(o, "color", b.color);
    b.fill = r.colour(o, "fill", -1, true);
    b.radius = r.integer(o, "radius", 0, 0, kMaxSide);
  } else if (type == QLatin1String("barcode")) {
    it.kind = Item::BarcodeItem;
    Barcode& c = it.barcode;
    c.x = coord("x");
    c.y = coord("y");
    // The default 0 lies outside the allowed 1 to kMaxCoord on purpose: an absent key yields 0
    // without a failure, and the test below catches it.
    c.width = r.integer(o, "width", 0, 1, kMaxCoord);
    c.height = r.integer(o, "height", 0, 1, kMaxCoord);
    if (c.width < 1 || c.height < 1) r.fail(QStringLiteral("a barcode item needs \"width\" and \"height\""));
    // Lowered before the lookup, so "QR" is accepted and kept as "qr"; later code sees one
    // spelling only.
    c.symbology = r.string(o, "symbology", QString(), 32).toLower();
    if (!barcodeSymbologies().contains(c.symbology))
      r.fail(QStringLiteral("unknown barcode symbology \"%1\"").arg(c.symbology));
    if (!o.contains(QLatin1String("data"))) r.fail(QStringLiteral("a barcode item needs \"data\""));
    c.data = r.string(o, "data", QString(), kMaxTextChars);
    c.showText = r.boolean(o, "showText", false);
    c.zeroFill = r.integer(o, "zeroFill", 0, 0, kMaxZeroFill);
  } else {
    r.fail(QStringLiteral("unknown item type \"%1\"").arg(type));
  }
  return it;
}

}  // namespace

// readItem() compares against this list after lowering the name, so an entry added here with a
// capital letter would never match.
QStringList barcodeSymbologies() {
  return {QStringLiteral("code128"), QStringLiteral("nw7"),   QStringLiteral("codabar"), QStringLiteral("code39"),
          QStringLiteral("itf"),     QStringLiteral("ean13"), QStringLiteral("qr"),      QStringLiteral("datamatrix")};
}

// One Reader is passed through all the sections. Some failures return at once; the others are
// recorded and reading continues on defaults, which is harmless because the last r.ok() test
// discards the partly filled Plugin.
std::optional<Plugin> parse(const QByteArray& bytes, QString* error) {
  auto refuse = [&](const QString& why) -> std::optional<Plugin> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Also the check that load() relies on for a file that grew, since it hands over up to one byte
  // more than the limit.
  if (bytes.size() > kMaxFileBytes) return refuse(QStringLiteral("the file is larger than a plug-in may be"));
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject())
    return refuse(QStringLiteral("not a JSON object: %1").arg(pe.errorString()));
  const QJsonObject root = doc.object();
  if (root.value(QLatin1String("format")).toString() != QLatin1String("4SP"))
    return refuse(QStringLiteral("\"format\" must be \"4SP\""));
  Reader r;
  // An absent version gives 0 and is refused here. A version of 2 already failed inside integer(),
  // and that range message is the one kept.
  if (r.integer(root, "version", 0, 1, 1) != 1) r.fail(QStringLiteral("\"version\" must be 1"));
  if (!r.ok()) return refuse(r.error);

  Plugin p;
  const QJsonValue capsValue = root.value(QLatin1String("capabilities"));
  if (!capsValue.isObject()) return refuse(QStringLiteral("\"capabilities\" is missing"));
  const QJsonObject caps = capsValue.toObject();
  // The index ties kCapabilityNames to Plugin::caps: width() reads entry 1 and height() entry 2,
  // so the order of the names must not change. Absent fields become 0, and any 32-bit value passes
  // here.
  for (size_t i = 0; i < kCapabilityNames.size(); ++i)
    p.caps[i] =
        r.integer(caps, kCapabilityNames[i], 0, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
  // The ticket's size is the preview box's size: it must be there and stay reasonable.
  r.integer(caps, "Width", 0, 1, kMaxSide);
  // The result is dropped because caps already holds the value; the call is made for its range
  // check, which is narrower than the loop's.
  r.integer(caps, "Height", 0, 1, kMaxSide);
  // An absent key passes the range checks above, hence this separate test.
  if (!caps.contains(QLatin1String("Width")) || !caps.contains(QLatin1String("Height")))
    r.fail(QStringLiteral("\"Width\" and \"Height\" are needed"));

  p.name = r.string(root, "name", QString(), kMaxTextChars);
  const QJsonValue notes = root.value(QLatin1String("notes"));
  if (notes.isArray()) {
    QStringList lines;
    // The lines have no limit of their own; the total is checked after joining, with the line
    // breaks counted.
    for (const QJsonValue& v : notes.toArray()) {
      if (!v.isString()) r.fail(QStringLiteral("\"notes\" lines must be texts"));
      lines << v.toString();
    }
    p.notes = lines.join(QLatin1Char('\n'));
  } else if (!notes.isUndefined()) {
    p.notes = r.string(root, "notes", QString(), kMaxNotesChars);
  }
  if (p.notes.size() > kMaxNotesChars) r.fail(QStringLiteral("\"notes\" is too long"));

  const QJsonValue companies = root.value(QLatin1String("companies"));
  if (!companies.isUndefined()) {
    // Anything but an array turns into an empty list, so the loop below has nothing to do and the
    // failure is recorded once.
    const QJsonArray list = companies.toArray();
    if (!companies.isArray() || list.size() > kMaxCompanies)
      r.fail(QStringLiteral("\"companies\" must be a list of at most %1 texts").arg(kMaxCompanies));
    for (const QJsonValue& v : list) {
      if (!v.isString() || v.toString().size() > kMaxTextChars) r.fail(QStringLiteral("a company entry is not a text"));
      p.companies << v.toString();
    }
  }

  const QJsonValue ticketValue = root.value(QLatin1String("ticket"));
  if (!ticketValue.isObject()) r.fail(QStringLiteral("\"ticket\" is missing"));
  // Without a ticket object this is empty, and the lookups below fall back to their defaults until
  // the final refusal.
  const QJsonObject t = ticketValue.toObject();
  p.background = r.colour(t, "background", 0xFFFFFF);
  const QJsonValue items = t.value(QLatin1String("items"));
  // Leaving "items" out is allowed and gives a ticket with only its background.
  if (!items.isUndefined() && !items.isArray()) r.fail(QStringLiteral("\"items\" must be a list"));
  const QJsonArray list = items.toArray();
  if (list.size() > kMaxItems) r.fail(QStringLiteral("more than %1 items").arg(kMaxItems));
  // An earlier failure skips the items altogether. So p.width() and p.height(), the defaults
  // handed to readItem(), are within 1 to kMaxSide whenever it runs.
  for (qsizetype i = 0; r.ok() && i < list.size(); ++i) {
    if (!list[i].isObject()) {
      r.fail(QStringLiteral("item %1 is not an object").arg(i + 1));
      break;
    }
    p.items.push_back(readItem(r, list[i].toObject(), p.width(), p.height()));
    // Assigned directly because fail() would keep the old text. Counting starts at 1: a bad third
    // entry reads "item 3: ..." followed by the reason.
    if (!r.ok()) r.error = QStringLiteral("item %1: %2").arg(i + 1).arg(r.error);
  }
  if (!r.ok()) return refuse(r.error);
  return p;
}

std::optional<Plugin> load(const QString& path, QString* error) {
  auto refuse = [&](const QString& why) -> std::optional<Plugin> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (path.isEmpty()) return refuse(QStringLiteral("no path"));
  const QFileInfo info(path);
  // Refuses a directory as well as a missing path.
  if (!info.isFile()) return refuse(QStringLiteral("no such file"));
  if (info.size() > kMaxFileBytes) return refuse(QStringLiteral("the file is larger than a plug-in may be"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return refuse(f.errorString());
  // Read one byte past the limit: a file that grew since the size check is still refused.
  return parse(f.read(kMaxFileBytes + 1), error);
}

QString expand(const QString& templ, const Values& v, int zeroFill) {
  static const QRegularExpression mdy(QStringLiteral("^(\\d{2})-(\\d{2})-(\\d{4})$"));
  static const QRegularExpression ymd(QStringLiteral("^(\\d{1,4})/(\\d{1,2})/(\\d{1,2})$"));
  static const QRegularExpression hms(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})$"));
  QString year, month, day, hour, minute, second;
  // The parts are kept as digits, not numbers, so that empty can mean unreadable. "03-09-2024"
  // gives month "03", day "09", year "2024"; "2024/3/9" gives "2024", "3", "9".
  if (auto m = mdy.match(v.date); m.hasMatch()) {
    month = m.captured(1), day = m.captured(2), year = m.captured(3);
  } else if (auto m2 = ymd.match(v.date); m2.hasMatch()) {
    year = m2.captured(1), month = m2.captured(2), day = m2.captured(3);
  }
  if (auto m = hms.match(v.time); m.hasMatch()) hour = m.captured(1), minute = m.captured(2), second = m.captured(3);

  // Values of a name: a number (zero-fillable) or a text; false when the name is unknown.
  auto lookup = [&](const QString& name, bool* isNumber, qint64* number, QString* text) {
    const QString* texts[] = {&v.stop, &v.date, &v.time, &v.company};
    const char* textNames[] = {"stop", "date", "time", "company"};
    for (int i = 0; i < 4; ++i)
      if (name == QLatin1String(textNames[i])) {
        *isNumber = false;
        *text = *texts[i];
        return true;
      }
    const qint64 nums[] = {v.route, v.ticket, v.stopPos};
    const char* numNames[] = {"route", "ticket", "stoppos"};
    for (int i = 0; i < 3; ++i)
      if (name == QLatin1String(numNames[i])) {
        *isNumber = true;
        *number = nums[i];
        return true;
      }
    // Date and time parts come out as numbers, so leading zeros of the source are lost and the
    // fill decides: from month "03", {month} gives 3 and {month:02} gives 03, when the item has no
    // fill of its own.
    const QString* parts[] = {&year, &month, &day, &hour, &minute, &second};
    const char* partNames[] = {"year", "month", "day", "hour", "minute", "second"};
    for (int i = 0; i < 6; ++i)
      if (name == QLatin1String(partNames[i])) {
        // An unreadable date gives an empty part rather than a made-up 0.
        *isNumber = !parts[i]->isEmpty();
        *number = parts[i]->toLongLong();
        *text = QString();
        return true;
      }
    return false;
  };

  // Stop names may be long; the result is bounded so a text never costs more than a ticket can show.
  constexpr qsizetype kMaxOut = 4096;
  QString out;
  const qsizetype n = templ.size();
  for (qsizetype i = 0; i < n && out.size() < kMaxOut; ++i) {
    const QChar c = templ[i];
    // Doubled braces are tested before placeholders, so "{{stop}}" comes out as "{stop}" and is
    // not replaced.
    if (c == QLatin1Char('{') && i + 1 < n && templ[i + 1] == QLatin1Char('{')) {
      out += c;
      ++i;
      continue;
    }
    if (c == QLatin1Char('}') && i + 1 < n && templ[i + 1] == QLatin1Char('}')) {
      out += c;
      ++i;
      continue;
    }
    if (c == QLatin1Char('{')) {
      // Without a closing brace this is -1, the test below fails and the opening brace is copied
      // as it stands. At most 31 characters may stand between the braces.
      const qsizetype close = templ.indexOf(QLatin1Char('}'), i + 1);
      if (close > i && close - i <= 32) {
        const QString inner = templ.mid(i + 1, close - i - 1);
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? inner : inner.left(colon);
        const QString fmt = colon < 0 ? QString() : inner.mid(colon + 1);
        bool isNumber = false;
        qint64 number = 0;
        QString text;
        bool fmtOk = fmt.isEmpty();
        // The item's fill applies unless the placeholder names its own digits, which then replace
        // it.
        int digits = qBound(0, zeroFill, kMaxZeroFill);
        // The format is a 0 and a count of one or two digits: "03" gives 3 and "020" gives 20. "3"
        // and "00" are refused, and the placeholder then stays as written.
        if (!fmtOk && fmt.size() >= 2 && fmt.size() <= 3 && fmt[0] == QLatin1Char('0')) {
          digits = fmt.mid(1).toInt(&fmtOk);
          fmtOk = fmtOk && digits >= 1 && digits <= kMaxZeroFill;
        }
        if (fmtOk && lookup(name, &isNumber, &number, &text)) {
          if (isNumber) {
            const QString d = QString::number(number < 0 ? -number : number);
            // The sign is not counted among the digits, and a longer number is not cut: with 3
            // digits, 7 gives 007, -7 gives -007 and 1234 stays 1234.
            out += (number < 0 ? QStringLiteral("-") : QString()) + d.rightJustified(digits, QLatin1Char('0'));
          } else {
            // Digits have no effect on a text. The loop walks the template and not the output, so
            // braces inside a stop or company name are not expanded.
            out += text;
          }
          // Stops on the closing brace; the loop's own step then moves past it.
          i = close;
          continue;
        }
      }
    }
    // For a refused placeholder only the opening brace is copied and scanning resumes right after
    // it. So in "{a{stop}" the inner {stop} is still replaced.
    out += c;
  }
  // The loop tests the length only before each step, so the last value inserted may run past the
  // bound and is cut here.
  return out.left(kMaxOut);
}

}  // namespace ticket
