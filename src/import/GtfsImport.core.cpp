// The fare-table builder of the feed import and the writing of the route's files.
#include "import/GtfsImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "import/GtfsLiveStops.h"
#include "operation/Hy3Csv.h"
#include "operation/RouteFiles.h"
#include "platform/CsvField.h"
#include "platform/ShiftJis.h"

namespace gtfsimport {
namespace {
constexpr int kStepColumn = 31;    // the step-sound column: 1 where the headsign changes, 3 at the end
constexpr int kMaxTicket = 149;    // tickets above 30 take the columns after the step-sound column
const QChar kReplacement(0x3013);  // 〓, the mark printed for a character that cannot be printed

int ticketColumn(int ticket) { return ticket <= 30 ? ticket : ticket + 1; }

// Metres along the great circle between two points given in degrees.
double metresBetween(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kEarthRadius = 6371000.0, kRad = 3.14159265358979323846 / 180.0;
  const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Each stop's time (its arrival, else its departure; -1 where none can be had). A stop without
// times between two stops with them (GTFS lets the stops that are not timepoints leave both empty)
// gets its share of the time between the one before's departure and the one after's arrival, by
// distance along the trip: shape_dist_traveled where every stop of the stretch gives it and it
// grows, else the straight lines between the stops' coordinates where every stop has them, else
// evenly by stop count. Stops before the first or after the last time keep none.
std::vector<int> interpolatedTimes(const gtfs::Feed& feed, const std::vector<gtfs::StopTime>& times) {
  const int n = int(times.size());
  std::vector<int> at(size_t(n), -1);
  for (int k = 0; k < n; ++k) at[size_t(k)] = times[k].arrival >= 0 ? times[k].arrival : times[k].departure;
  int a = -1;  // the last stop with a time
  for (int b = 0; b < n; ++b) {
    if (at[size_t(b)] < 0) continue;
    if (a >= 0 && b - a > 1) {
      const int from = times[a].departure >= 0 ? times[a].departure : times[a].arrival;
      const int to = at[size_t(b)];
      // The distance of each stop of the stretch from stop a; empty when it cannot be had.
      auto byShape = [&]() {
        std::vector<double> d;
        for (int k = a; k <= b; ++k) {
          const double v = times[k].shapeDist;
          if (v < 0 || (k > a && v < times[k - 1].shapeDist)) return std::vector<double>{};
          d.push_back(v - times[a].shapeDist);
        }
        return d;
      };
      auto byCoordinates = [&]() {
        std::vector<double> d{0.0};
        for (int k = a + 1; k <= b; ++k) {
          const auto p = feed.stops.constFind(feed.stopIdOf(times[size_t(k - 1)])),
                     q = feed.stops.constFind(feed.stopIdOf(times[size_t(k)]));
          if (p == feed.stops.constEnd() || q == feed.stops.constEnd() || std::isnan(p->lat) || std::isnan(q->lat))
            return std::vector<double>{};
          d.push_back(d.back() + metresBetween(p->lat, p->lon, q->lat, q->lon));
        }
        return d;
      };
      std::vector<double> d = byShape();
      if (d.empty() || !(d.back() > 0)) d = byCoordinates();
      if (d.empty() || !(d.back() > 0)) {
        d.clear();
        for (int k = a; k <= b; ++k) d.push_back(k - a);
      }
      if (to >= from)
        for (int k = a + 1; k < b; ++k)
          at[size_t(k)] = from + int(std::lround((to - from) * d[size_t(k - a)] / d.back()));
    }
    a = b;
  }
  return at;
}

// Characters that Unicode text from Japanese sources carries in their JIS form, where code page 932
// has the same character at another code point (the wave dash of 〜, the minus sign ...).
QString cp932Forms(QString s) {
  static const std::pair<char16_t, char16_t> map[] = {{0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D},
                                                      {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2},
                                                      {0x2014, 0x2015}};
  for (QChar& c : s)
    for (const auto& [from, to] : map)
      if (c.unicode() == from) c = QChar(to);
  return s;
}

// English text for the Shift_JIS announcement file: the romanisation's long-vowel marks (Ō, ū)
// and other accents are dropped, as signs and timetables written in ASCII do.
QString plainLatin(const QString& s) {
  QString out;
  for (QChar c : s.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) out += c;
  return out;
}

// The first character of text that code page 932 cannot hold (as UCS-4), 0 when none.
char32_t firstUnwritable(const QString& text) {
  for (char32_t u : text.toUcs4()) {
    const QString one = QString::fromUcs4(&u, 1);
    if (!sjis::representable(one)) return u;
  }
  return 0;
}

QString replaceUnwritable(const QString& text) {
  QString out;
  for (char32_t u : text.toUcs4()) {
    const QString one = QString::fromUcs4(&u, 1);
    out += sjis::representable(one) ? one : QString(kReplacement);
  }
  return out;
}

// An announcement's text field: the desk's reader takes a quoted field whole and knows no doubled
// quotes, so quotes inside become apostrophes.
QString tapeField(QString s) {
  s.replace(QLatin1Char('"'), QLatin1Char('\''));
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s.contains(QLatin1Char(',')) ? QLatin1Char('"') + s + QLatin1Char('"') : s;
}

// A fare the feed has (the ids the lookup gives all are), by reference: the hash's const
// operator[] would copy it.
const gtfs::Fare& fareOf(const gtfs::Feed& feed, const QString& id) {
  static const gtfs::Fare none;
  const auto it = feed.fares.constFind(id);
  return it == feed.fares.constEnd() ? none : *it;
}

bool isCircular(const QString& headsign) { return headsign.endsWith(QStringLiteral("循環")); }

// Whether the text holds Japanese: kana or kanji (a headsign or stop name of a feed in English has
// neither, and is announced in English).
bool hasJapanese(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF66 && u <= 0xFF9F) || c.isSurrogate();
  });
}

// "〇〇行き" for a destination, the name itself for a circular route ("末吉橋矢向循環"), for a
// headsign that already says where it is bound ("終点行", "駅前行き") and for one in English.
QString bound(const QString& headsign) {
  if (isCircular(headsign) || headsign.endsWith(QStringLiteral("行")) || headsign.endsWith(QStringLiteral("行き")) ||
      !hasJapanese(headsign))
    return headsign;
  return headsign + QStringLiteral("行き");
}

// An English headsign as the place it names: "to Bullfrog" is bound for Bullfrog.
QString englishPlace(const QString& headsign) {
  QString h = headsign.trimmed();
  if (h.startsWith(QLatin1String("to "), Qt::CaseInsensitive)) h = h.mid(3).trimmed();
  return h;
}

QString chinese(const gtfs::Feed& feed, const QString& table, const QString& field, const QString& id,
                const QString& text) {
  for (const char* lang : {"zh-Hans", "zh-Hant", "zh-CN", "zh-TW", "zh"}) {
    const QString t = gtfs::translate(feed, QLatin1String(lang), table, field, id, text);
    if (!t.isEmpty()) return t;
  }
  return QString();
}
}  // namespace

QString boardName(const gtfs::Feed& feed, const gtfs::Stop& stop) {
  if (!stop.parent.isEmpty()) {
    const auto it = feed.stops.constFind(stop.parent);
    if (it != feed.stops.constEnd() && !it->name.trimmed().isEmpty()) return it->name.trimmed();
  }
  static const QRegularExpression suffix(QStringLiteral(
      "[\\s\\x{3000}]*[（(]?(?:[0-9０-９A-Za-zＡ-Ｚａ-ｚ]+番(?:のりば|乗り場|乗場|線|ホーム)?|(?:のりば|乗り場|乗場)"
      "[0-9０-９A-Za-zＡ-Ｚａ-ｚ]+)[）)]?$"));
  QString name = stop.name.trimmed();
  if (!stop.platform.isEmpty() && name.endsWith(stop.platform) && name.size() > stop.platform.size())
    name = name.chopped(stop.platform.size()).trimmed();
  const QString cut = QString(name).remove(suffix).trimmed();
  return cut.isEmpty() ? name : cut;
}

QString zoneOf(const gtfs::Feed& feed, const QString& stopId) {
  const auto it = feed.stops.constFind(stopId);
  if (it == feed.stops.constEnd()) return QString();
  if (!it->zone.isEmpty() || it->parent.isEmpty()) return it->zone;
  const auto p = feed.stops.constFind(it->parent);
  return p == feed.stops.constEnd() ? QString() : p->zone;
}

QStringList faresFor(const gtfs::Feed& feed, const QString& routeId, const QStringList& zones) {
  QStringList ids;
  auto add = [&](const QString& id) {
    if (!ids.contains(id)) ids << id;
  };
  const QString a = zones.isEmpty() ? QString() : zones.front(), b = zones.isEmpty() ? QString() : zones.back();
  // An empty field of a rule matches anything: look up each combination of given and empty fields.
  for (const QString& r : {routeId, QString()})
    for (const QString& o : {a, QString()})
      for (const QString& d : {b, QString()})
        for (const QString& id : feed.faresByRule.value(gtfs::Feed::ruleKey(r, o, d))) add(id);
  if (!feed.containsBySet.isEmpty()) {
    QStringList passed;
    for (const QString& z : zones)
      if (!z.isEmpty() && !passed.contains(z)) passed << z;
    std::sort(passed.begin(), passed.end());
    for (const gtfs::ContainsRule& c : feed.containsBySet.value(gtfs::Feed::zonesKey(passed)))
      if ((c.routeId.isEmpty() || c.routeId == routeId) && (c.origin.isEmpty() || c.origin == a) &&
          (c.destination.isEmpty() || c.destination == b))
        add(c.fareId);
  }
  if (!feed.faresWithoutRules.isEmpty()) {
    const gtfs::Route* route = feed.route(routeId);
    const QString agency = route ? route->agencyId : QString();
    for (const QString& id : feed.faresWithoutRules) {
      const QString& own = fareOf(feed, id).agencyId;
      if (own.isEmpty() || agency.isEmpty() || own == agency) add(id);
    }
  }
  std::sort(ids.begin(), ids.end(),
            [&](const QString& x, const QString& y) { return fareOf(feed, x).order < fareOf(feed, y).order; });
  return ids;
}

std::optional<int> fare(const gtfs::Feed& feed, const QString& routeId, const QString& a, const QString& b, bool ic) {
  std::optional<double> best;
  for (const QString& id : faresFor(feed, routeId, {a, b})) {
    const gtfs::Fare& f = fareOf(feed, id);
    const std::optional<double> p = ic ? f.icPrice : std::optional<double>(f.price);
    if (p && (!best || *p < *best)) best = p;
  }
  if (!best || *best != std::floor(*best) || *best > 32767) return std::nullopt;
  return int(*best);
}

QString fareClassOf(const QString& fareId) {
  static const QRegularExpression digits(QStringLiteral("[0-9０-９]+"));
  QString s = fareId;
  s.remove(digits);
  static const QRegularExpression ends(QStringLiteral("^[\\s_\\-.:/]+|[\\s_\\-.:/]+$"));
  return s.remove(ends);
}

int minorDigitsOf(const QString& currency) {
  static const QStringList none = {"JPY", "KRW", "VND", "CLP", "ISK", "PYG", "UGX", "XAF", "XOF",
                                   "XPF", "KMF", "RWF", "DJF", "GNF", "VUV", "BIF"};
  static const QStringList three = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
  if (none.contains(currency)) return 0;
  if (three.contains(currency)) return 3;
  return 2;
}

QString tripForRoute(const gtfs::Feed& feed, const QString& route, QString& error, const gtfs::ServiceDay& day) {
  const gtfs::Route* r = feed.route(route);
  if (!r) {
    error = QCoreApplication::translate("gtfsimport", "系統 \"%1\" は routes.txt にありません").arg(route);
    return QString();
  }
  const QVector<gtfs::Pattern> ps = gtfs::patterns(feed, r->id, day);
  if (ps.isEmpty()) {
    error = day.kind == gtfs::ServiceDay::Kind::Any
                ? QCoreApplication::translate("gtfsimport", "系統 \"%1\" (%2) には便がありません").arg(route, r->id)
                : QCoreApplication::translate("gtfsimport", "系統 \"%1\" (%2) には %3 に走る便がありません")
                      .arg(route, r->id, day.label());
    return QString();
  }
  return ps.front().tripId;
}

QString routeFileNumber(const QString& number) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
  if (!digits.match(number).hasMatch()) return QString();
  return QString::number(number.toInt());
}

QString proposedNumber(const gtfs::Route& route, const std::function<bool(const QString&)>& taken) {
  static const QRegularExpression digits(QStringLiteral("[0-9０-９]+"));
  for (const QString& text : {route.shortName, route.id, route.longName}) {
    QString found;
    for (const auto& m : digits.globalMatch(text)) found += m.captured();
    for (QChar& c : found)
      if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
    const QString number = routeFileNumber(found);
    if (!number.isEmpty()) return number;
  }
  for (int n = 1; n <= 99999; ++n)
    if (!taken(QString::number(n))) return QString::number(n);
  return QString();
}

QStringList Result::summary() const {
  QStringList out;
  // A route without route_short_name goes by its long name; the id follows in brackets.
  const QString name = !routeNumber.isEmpty() ? routeNumber : routeName;
  out << (name.isEmpty()
              ? QCoreApplication::translate("gtfsimport", "系統 %1、便 %2、%3").arg(routeId, tripId, bound(headsign))
              : QCoreApplication::translate("gtfsimport", "系統 %1 (%2)、便 %3、%4")
                    .arg(name, routeId, tripId, bound(headsign)));
  const QString unit = currency == QLatin1String("JPY")
                           ? QCoreApplication::translate("gtfsimport", " 円")
                           : QCoreApplication::translate("gtfsimport", " (%1 の 1/%2 単位)")
                                 .arg(currency)
                                 .arg(int(std::pow(10, minorDigits)));
  out << QCoreApplication::translate("gtfsimport", "停留所 %1、整理券 %2 枚、最低運賃 %3%4")
             .arg(stops.size())
             .arg(tickets)
             .arg(baseFare)
             .arg(unit);
  for (const QString& w : warnings) out << QCoreApplication::translate("gtfsimport", "注意: ") + w;
  return out;
}

namespace {
// The other routes serving each stop of the trip (at the stop itself or another stop of its
// station), as the LCD board's connection records: the route's number (else its name), its colour
// and its name; at most six at a stop, in the feed's order.
QString transferRecords(const gtfs::Feed& feed, const QString& routeId, const QVector<StopLine>& stops) {
  auto stationOf = [&](const QString& stopId) {
    const auto it = feed.stops.constFind(stopId);
    return it != feed.stops.constEnd() && !it->parent.isEmpty() ? it->parent : stopId;
  };
  QHash<QString, QStringList> routesAt;  // station to the other routes there
  for (const StopLine& s : stops) routesAt.insert(stationOf(s.stopId), {});
  QSet<QPair<int, QString>> seen;  // each route's stop pattern once
  for (int i = 0; i < feed.trips.size() && size_t(i) < feed.tripSequence.size(); ++i) {
    const int seq = feed.tripSequence[size_t(i)];
    const QString& other = feed.trips[i].routeId;
    if (seq < 0 || other == routeId || seen.contains({seq, other})) continue;
    seen.insert({seq, other});
    for (int stop : feed.sequences[size_t(seq)]) {
      const auto it = routesAt.find(stationOf(feed.stopIds.at(stop)));
      if (it != routesAt.end() && !it->contains(other)) it->append(other);
    }
  }
  QString out;
  for (int row = 1; row <= stops.size(); ++row) {
    const QStringList& there = routesAt.value(stationOf(stops[row - 1].stopId));
    for (int k = 0; k < there.size() && k < 6; ++k) {
      const gtfs::Route* r = feed.route(there[k]);
      if (!r) continue;
      const QString number = r->shortName.trimmed(), name = r->longName.trimmed();
      const QString line = !number.isEmpty() ? number : !name.isEmpty() ? name : r->id;
      out += QStringLiteral("transfer,%1,%2,%3,%4\n")
                 .arg(row)
                 .arg(csv::field(line), r->color.isEmpty() ? QString() : QLatin1Char('#') + r->color,
                      csv::field(number.isEmpty() ? QString() : name));
    }
  }
  return out;
}
}  // namespace

Result build(const gtfs::Feed& feed, const QString& tripId, const Options& options) {
  Result res;
  res.tripId = tripId;
  const gtfs::Trip* trip = feed.trip(tripId);
  if (!trip) {
    res.errors << QCoreApplication::translate("gtfsimport", "便 \"%1\" は trips.txt にありません").arg(tripId);
    return res;
  }
  res.routeId = trip->routeId;
  if (!feed.cp932Files.isEmpty())
    res.warnings << QCoreApplication::translate("gtfsimport",
                                                "%1 は UTF-8 ではないため Shift_JIS (コードページ932) として読みました")
                        .arg(feed.cp932Files.join(QCoreApplication::translate("gtfsimport", "、")));
  if (const gtfs::Route* r = feed.route(trip->routeId)) {
    res.routeNumber = r->shortName.trimmed();
    res.routeName = r->longName.trimmed();
  }
  const std::vector<gtfs::StopTime>& times = feed.timesOf(tripId);
  const int n = int(times.size());
  if (n < 2) {
    res.errors << QCoreApplication::translate("gtfsimport",
                                              "便 \"%1\" の停留所が %2 か所しかありません (2 か所以上必要です)")
                      .arg(tripId)
                      .arg(n);
    return res;
  }
  if (n > DataIo::kRows) {
    res.errors << QCoreApplication::translate("gtfsimport", "便 \"%1\" の停留所 %2 か所は運賃表の %3 行に入りません")
                      .arg(tripId)
                      .arg(n)
                      .arg(DataIo::kRows);
    return res;
  }

  // Names, headsigns and the texts of the other languages.
  QStringList zones;
  const QString tripHead = trip->headsign.trimmed();
  QString lastHead = tripHead;
  for (int i = 0; i < n; ++i) {
    const gtfs::StopTime& st = times[size_t(i)];
    const QString& stopId = feed.stopIdOf(st);
    const auto it = feed.stops.constFind(stopId);
    if (it == feed.stops.constEnd()) {
      res.errors << QCoreApplication::translate("gtfsimport", "停留所 %1 (stop_id \"%2\") は stops.txt にありません")
                        .arg(i + 1)
                        .arg(stopId);
      continue;
    }
    StopLine s;
    s.stopId = stopId;
    s.boardName = cp932Forms(boardName(feed, *it));
    // The texts of the record the board name comes from: the parent station, or the stop itself
    // when its name is the board name.
    const gtfs::Stop* src = &*it;
    if (!it->parent.isEmpty() && feed.stops.contains(it->parent)) src = &*feed.stops.constFind(it->parent);
    const QString recordId = src->name.trimmed() == s.boardName ? src->id : QString();
    const QString table = QStringLiteral("stops"), field = QStringLiteral("stop_name");
    // Feeds that key the texts on the stop itself rather than on its station: where the
    // station's record (its translations, its tts_stop_name) gives nothing, the stop's own does.
    const QString ownId = src != &*it ? it->id : QString();
    auto text = [&](const std::function<QString(const QString&)>& of) {
      QString t = of(recordId);
      if (t.isEmpty() && !ownId.isEmpty()) t = of(ownId);
      return t;
    };
    auto reading = [&](const QString& id) {
      if (id.isEmpty()) return gtfs::translate(feed, QStringLiteral("ja-Hrkt"), table, field, id, s.boardName, true);
      const gtfs::Stop& record = *feed.stops.constFind(id);
      const QString t = gtfs::translate(feed, QStringLiteral("ja-Hrkt"), table, field, id, s.boardName, true);
      return t.isEmpty() && !record.tts.isEmpty() ? gtfs::fullWidthKana(record.tts) : t;
    };
    s.reading = text(reading);
    s.en = text([&](const QString& id) { return gtfs::translate(feed, QStringLiteral("en"), table, field, id, s.boardName); });
    s.zh = text([&](const QString& id) { return chinese(feed, table, field, id, s.boardName); });
    s.ko = text([&](const QString& id) { return gtfs::translate(feed, QStringLiteral("ko"), table, field, id, s.boardName); });
    s.boarding = st.pickup != 1 && i < n - 1;
    s.alighting = st.dropOff != 1 || i == 0;
    const QString head = feed.headsignOf(st).trimmed();
    // A stop without a headsign of its own keeps the one in force before it.
    s.headsign = cp932Forms(head.isEmpty() ? (i > 0 && i < n - 1 ? lastHead : tripHead) : head);
    if (s.headsign.isEmpty()) s.headsign = tripHead;
    lastHead = s.headsign;
    res.stops << s;
    zones << zoneOf(feed, stopId);
  }
  if (!res.errors.isEmpty()) return res;
  res.headsign = cp932Forms(tripHead.isEmpty() ? res.stops.front().headsign : tripHead);
  // Without a headsign: a trip that ends where it began is a loop, named after that stop
  // ("中央町循環"); else it is bound for its last stop.
  const bool loop = times.front().stop == times.back().stop || res.stops.front().boardName == res.stops.back().boardName;
  if (res.headsign.isEmpty())
    res.headsign = loop && hasJapanese(res.stops.front().boardName) ? res.stops.front().boardName + QStringLiteral("循環")
                                                                   : res.stops.back().boardName;
  for (StopLine& s : res.stops)
    if (s.headsign.isEmpty()) s.headsign = res.headsign;

  // Code page 932: the board, the ticket and the announcement file know no other characters.
  auto checkText = [&](QString& text, const QString& what) {
    const char32_t bad = firstUnwritable(text);
    if (!bad) return;
    const QString ch = QString::fromUcs4(&bad, 1);
    const QString msg =
        QCoreApplication::translate("gtfsimport",
                                    "%1「%2」の文字「%3」(U+%4) は Shift_JIS (コードページ932) で書けません")
            .arg(what, text, ch, QString::number(uint(bad), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    if (options.replace) {
      res.warnings << msg + QCoreApplication::translate("gtfsimport", " (〓に置き換えました)");
      text = replaceUnwritable(text);
    } else {
      res.errors << msg;
    }
  };
  for (int i = 0; i < n; ++i)
    checkText(res.stops[i].boardName, QCoreApplication::translate("gtfsimport", "停留所 %1 ").arg(i + 1));
  checkText(res.headsign, QCoreApplication::translate("gtfsimport", "行先 "));
  for (int i = 0; i < n; ++i) {
    const bool changes = i > 0 && res.stops[i].headsign != res.stops[i - 1].headsign;
    if (changes || i == 0) checkText(res.stops[i].headsign, QCoreApplication::translate("gtfsimport", "行先 "));
  }
  if (!res.errors.isEmpty()) {
    if (!options.replace)
      res.errors << QCoreApplication::translate("gtfsimport", "書けない文字を〓に置き換えて取り込むこともできます");
    return res;
  }

  if (std::none_of(res.stops.begin(), res.stops.end(), [](const StopLine& st) { return st.boarding; })) {
    res.errors << QCoreApplication::translate(
                      "gtfsimport",
                      "便 \"%1\" には乗車できる停留所がありません (終点より前のすべての停留所で pickup_type が 1 "
                      "です)。整理券を出せないため取り込めません")
                      .arg(tripId);
    return res;
  }

  // The fares that apply to each ride, from the zones of its stops.
  std::vector<std::vector<QStringList>> rideFares(static_cast<size_t>(n),
                                                 std::vector<QStringList>(static_cast<size_t>(n)));
  QStringList classes;
  for (int i = 0; i < n; ++i) {
    if (!res.stops[i].boarding) continue;
    for (int j = i + 1; j < n; ++j) {
      if (!res.stops[j].alighting) continue;
      QStringList& ids = rideFares[i][j];
      ids = faresFor(feed, res.routeId, zones.mid(i, j - i + 1));
      if (ids.size() < 2) continue;
      QStringList own;
      for (const QString& id : ids)
        if (!own.contains(fareClassOf(id))) own << fareClassOf(id);
      if (own.size() > 1)
        for (const QString& c : own)
          if (!classes.contains(c)) classes << c;
    }
  }
  // Fares of several classes for one ride (adult, child, a ship's cabin classes): the table holds
  // one class, the user's choice, else the adult one where a class says so, else the first.
  if (!options.fareClass.isEmpty() && !classes.contains(options.fareClass)) {
    res.errors << (classes.isEmpty()
                       ? QCoreApplication::translate("gtfsimport", "この便の運賃には種類がありません (指定は \"%1\")")
                             .arg(options.fareClass)
                       : QCoreApplication::translate("gtfsimport",
                                                     "運賃の種類 \"%1\" はこの便にありません (あるのは %2)")
                             .arg(options.fareClass, classes.join(QCoreApplication::translate("gtfsimport", "、"))));
    return res;
  }
  if (classes.size() > 1) {
    res.fareClasses = classes;
    res.fareClass = options.fareClass;
    if (res.fareClass.isEmpty()) {
      res.fareClass = classes.front();
      for (const QString& c : classes)
        if (c.contains(QStringLiteral("大人")) || c.contains(QStringLiteral("adult"), Qt::CaseInsensitive)) {
          res.fareClass = c;
          break;
        }
    }
    for (auto& row : rideFares)
      for (QStringList& ids : row) {
        QStringList kept;
        for (const QString& id : ids)
          if (fareClassOf(id) == res.fareClass) kept << id;
        if (!kept.isEmpty()) ids = kept;
      }
    res.warnings << QCoreApplication::translate(
                        "gtfsimport", "一つの区間に種類の違う運賃があります (%1)。「%2」の運賃を取り込みました")
                        .arg(classes.join(QCoreApplication::translate("gtfsimport", "、")), res.fareClass);
  }

  // The board shows whole numbers only: yen, or with minorUnits the minor units of the currency.
  QStringList used;
  for (const auto& row : rideFares)
    for (const QStringList& ids : row)
      for (const QString& id : ids)
        if (!used.contains(id)) used << id;
  std::sort(used.begin(), used.end(),
            [&](const QString& x, const QString& y) { return fareOf(feed, x).order < fareOf(feed, y).order; });
  auto currencyOf = [&](const QString& id) {
    const QString& c = fareOf(feed, id).currency;
    return c.isEmpty() ? QStringLiteral("JPY") : c;
  };
  if (!used.isEmpty()) res.currency = currencyOf(used.front());
  for (const QString& id : used)
    if (currencyOf(id) != res.currency) {
      res.errors << QCoreApplication::translate(
                        "gtfsimport",
                        "この便の運賃の通貨が %1 (fare_id \"%2\") と %3 (fare_id \"%4\") に分かれていて取り込めません")
                        .arg(res.currency, used.front(), currencyOf(id), id);
      return res;
    }
  res.minorDigits = minorDigitsOf(res.currency);
  if (res.currency != QLatin1String("JPY") && !options.minorUnits) {
    res.errors << QCoreApplication::translate(
                      "gtfsimport",
                      "運賃の通貨が %1 です (fare_id \"%2\" ほか)。運賃表は円を小数点なしで持つため、"
                      "そのままでは取り込めません。%1 の補助単位 (1/%3) で取り込むこともできます")
                      .arg(res.currency, used.front())
                      .arg(int(std::pow(10, res.minorDigits)));
    return res;
  }
  if (res.currency == QLatin1String("JPY")) res.minorDigits = 0;
  const double scale = std::pow(10, res.minorDigits);
  QHash<QString, int> cash, icOf;
  QStringList bad;
  int badCount = 0;
  auto toCells = [&](const QString& id, double price, QHash<QString, int>& into) {
    const double v = price * scale;
    const double whole = std::round(v);
    QString why;
    if (std::abs(v - whole) > 1e-6)
      why = res.minorDigits ? QCoreApplication::translate("gtfsimport", "補助単位にしても小数が残ります")
                            : QCoreApplication::translate("gtfsimport", "小数があります");
    else if (whole > 32767)
      why = QCoreApplication::translate("gtfsimport", "運賃表に入りません (32767 まで)");
    if (why.isEmpty()) {
      into.insert(id, int(whole));
      return;
    }
    if (badCount++ < 3)
      bad << QCoreApplication::translate("gtfsimport", "fare_id \"%1\" の %2 %3 は%4")
                 .arg(id, QString::number(price, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$"))),
                      res.currency, why);
  };
  for (const QString& id : used) {
    const gtfs::Fare& f = fareOf(feed, id);
    toCells(id, f.price, cash);
    if (f.icPrice) toCells(id, *f.icPrice, icOf);
  }
  if (badCount) {
    res.errors << QCoreApplication::translate("gtfsimport",
                                              "運賃表に小数点はないため、この便の運賃は取り込めません: %1%2")
                      .arg(bad.join(QCoreApplication::translate("gtfsimport", "、")),
                           badCount > 3 ? QCoreApplication::translate("gtfsimport", " ほか %1 件").arg(badCount - 3)
                                        : QString());
    return res;
  }

  // The fare of a ticket from stop i shown at stop j (i < j): the feed's fare, -1 where no one may
  // alight, 0 (dark) where the feed has none. Where a ride has several prices, the lowest that is
  // not below the ticket's fare at the stop before, so a ticket's fare never falls on the way (a
  // loop back past its boarding stop costs the long way round); the IC fare is that same fare's.
  std::vector<std::vector<int>> cell(size_t(n), std::vector<int>(size_t(n), 0));
  std::vector<std::vector<int>> icCell(size_t(n), std::vector<int>(size_t(n), 0));
  const bool hasIc = !icOf.isEmpty();
  int missing = 0, several = 0;
  QString firstMissing;
  QStringList severalText;
  std::optional<int> lowest, icLowest;
  for (int i = 0; i < n; ++i) {
    if (!res.stops[i].boarding) continue;
    int before = 0;
    for (int j = i + 1; j < n; ++j) {
      if (!res.stops[j].alighting) {
        cell[i][j] = icCell[i][j] = -1;
        continue;
      }
      const QStringList& ids = rideFares[i][j];
      if (ids.isEmpty()) {
        if (missing++ == 0)
          firstMissing = QStringLiteral("%1 → %2").arg(res.stops[i].boardName, res.stops[j].boardName);
        continue;
      }
      QString pick;
      for (const QString& id : ids)  // the lowest not below the fare before
        if (cash[id] >= before && (pick.isEmpty() || cash[id] < cash[pick])) pick = id;
      if (pick.isEmpty())  // every price is below it: the highest
        for (const QString& id : ids)
          if (pick.isEmpty() || cash[id] > cash[pick]) pick = id;
      QList<int> prices;
      for (const QString& id : ids)
        if (!prices.contains(cash[id])) prices << cash[id];
      if (prices.size() > 1) {
        std::sort(prices.begin(), prices.end());
        if (several++ < 5) {
          QStringList p;
          for (int v : prices) p << QString::number(v);
          severalText << QCoreApplication::translate("gtfsimport", "%1(%2) → %3(%4) %5 のうち %6")
                             .arg(res.stops[i].boardName)
                             .arg(i + 1)
                             .arg(res.stops[j].boardName)
                             .arg(j + 1)
                             .arg(p.join(QStringLiteral(" / ")))
                             .arg(cash[pick]);
        }
      }
      cell[i][j] = before = cash[pick];
      if (!lowest || cell[i][j] < *lowest) lowest = cell[i][j];
      if (hasIc) {
        const auto ic = icOf.constFind(pick);
        icCell[i][j] = ic == icOf.constEnd() ? 0 : *ic;
        if (ic != icOf.constEnd() && (!icLowest || *ic < *icLowest)) icLowest = *ic;
      }
    }
  }
  res.baseFare = lowest.value_or(0);
  if (missing)
    res.warnings << QCoreApplication::translate(
                        "gtfsimport", "運賃が見つからない区間が %1 あります (最初は %2)。その欄は消灯 (0) のままです")
                        .arg(missing)
                        .arg(firstMissing);
  if (several)
    res.warnings << QCoreApplication::translate(
                        "gtfsimport",
                        "運賃が複数ある区間が %1 あります。整理券の運賃が先へ行って下がらないものを選びました: %2%3")
                        .arg(several)
                        .arg(severalText.join(QCoreApplication::translate("gtfsimport", "、")),
                             several > 5 ? QCoreApplication::translate("gtfsimport", " ほか") : QString());

  // Numbered tickets: a new number at each boarding stop, unless its fares to every later stop are
  // those of the stop that issued the last number, which then covers it too.
  std::vector<int> firstIssuer;  // by ticket number - 1
  int lastIssuer = -1;
  for (int i = 0; i < n; ++i) {
    if (!res.stops[i].boarding) continue;
    bool share = lastIssuer >= 0;
    for (int k = i + 1; share && k < n; ++k) share = cell[lastIssuer][k] == cell[i][k];
    if (share) {
      res.stops[i].ticket = res.stops[lastIssuer].ticket;
      continue;
    }
    firstIssuer.push_back(i);
    res.stops[i].ticket = int(firstIssuer.size());
    lastIssuer = i;
  }
  res.tickets = int(firstIssuer.size());
  if (res.tickets > 30)
    res.warnings << QCoreApplication::translate(
                        "gtfsimport",
                        "整理券が %1 枚あります。31 番から先は運賃表の 32 列目以降に入り、表示器には出ません")
                        .arg(res.tickets);
  if (res.tickets > kMaxTicket)
    res.warnings << QCoreApplication::translate("gtfsimport", "%1 番を超える整理券の運賃は入りません").arg(kMaxTicket);

  // What a ticket's cell shows at stop j: the fare from the stop that first issued it, the lowest
  // fare at that stop itself, nothing before it.
  auto ticketCell = [&](const std::vector<std::vector<int>>& fares, int base, int t, int j) {
    const int issuer = firstIssuer[size_t(t - 1)];
    return issuer < j ? fares[issuer][j] : issuer == j ? base : 0;
  };

  // The fare table.
  res.rows.resize(size_t(n));
  for (int j = 0; j < n; ++j) {
    FareRow& row = res.rows[size_t(j)];
    row.StopName = res.stops[j].boardName;
    row.SeiriNum = int16_t(res.stops[j].ticket);
    for (int t = 1; t <= std::min(res.tickets, kMaxTicket); ++t)
      row.Col[size_t(ticketColumn(t))] = int16_t(ticketCell(cell, res.baseFare, t, j));
    if (j == n - 1)
      row.Col[kStepColumn] = 3;
    else if (j > 0 && res.stops[j].headsign != res.stops[j - 1].headsign)
      row.Col[kStepColumn] = 1;
  }
  res.hy3 = hy3csv::toHy3(res.rows);

  // Timing: from each stop's arrival (its departure where no arrival is given) to the next one's,
  // the stops without times between two that have them placed first (interpolatedTimes).
  const std::vector<int> at = interpolatedTimes(feed, times);
  for (int i = 0; i + 1 < n; ++i)
    if (at[size_t(i)] >= 0 && at[size_t(i + 1)] >= at[size_t(i)])
      res.stops[i].seconds = at[size_t(i + 1)] - at[size_t(i)];

  // Announcements: the greeting at the first stop, then the next stop before each stop, with the
  // step flag so the desk steps the board; the English line after the Japanese one.
  const QString headEn = gtfs::translate(feed, QStringLiteral("en"), QStringLiteral("trips"),
                                         QStringLiteral("trip_headsign"), QString(), trip->headsign.trimmed());
  struct Line {
    QString text;
    int step = 0, sound = 0;
  };
  QVector<Line> tape;
  // A headsign in English (a feed in English) is announced in English only, as are its stops that
  // have no Japanese name.
  if (hasJapanese(res.headsign)) {
    tape << Line{QStringLiteral("毎度ご乗車ありがとうございます。このバスは、%1です。").arg(bound(res.headsign)), 0, 1};
    if (!headEn.isEmpty())
      tape << Line{isCircular(trip->headsign) ? QStringLiteral("This bus is the %1.").arg(plainLatin(headEn))
                                              : QStringLiteral("This bus is bound for %1.").arg(plainLatin(headEn))};
  } else {
    tape << Line{QStringLiteral("This bus is bound for %1.").arg(plainLatin(englishPlace(headEn.isEmpty() ? res.headsign : headEn))), 0, 1};
  }
  for (int j = 1; j < n; ++j) {
    const StopLine& s = res.stops[j];
    if (!hasJapanese(s.boardName)) {
      const QString name = plainLatin(s.en.isEmpty() ? s.boardName : s.en);
      QString text = j == n - 1 ? QStringLiteral("The next stop is %1, the last stop. Thank you for riding.").arg(name)
                                : QStringLiteral("The next stop is %1.").arg(name);
      if (j < n - 1 && s.headsign != res.stops[j - 1].headsign)
        text += QStringLiteral(" From here, this bus is bound for %1.").arg(plainLatin(englishPlace(s.headsign)));
      if (j < n - 1 && !s.alighting) text += QStringLiteral(" You cannot get off at %1.").arg(name);
      tape << Line{text, 1, 0};
      continue;
    }
    QString text;
    if (j == n - 1) {
      text =
          QStringLiteral("次は、終点、%1です。お忘れ物のないよう、ご注意ください。本日もご乗車ありがとうございました。")
              .arg(s.boardName);
    } else {
      text = QStringLiteral("次は、%1です。").arg(s.boardName);
      if (s.headsign != res.stops[j - 1].headsign)
        text += QStringLiteral("この先、%1となります。").arg(bound(s.headsign));
      text += s.alighting ? QStringLiteral("お降りの方はお知らせください。")
                          : QStringLiteral("%1では、お降りになれません。").arg(s.boardName);
    }
    tape << Line{text, 1, 0};
    if (!s.en.isEmpty())
      tape << Line{j == n - 1 ? QStringLiteral("The next stop is %1, the last stop.").arg(plainLatin(s.en))
                              : QStringLiteral("The next stop is %1.").arg(plainLatin(s.en))};
  }
  QString tp;
  for (const Line& l : tape) {
    const QString text = sjis::representable(l.text) ? l.text : replaceUnwritable(l.text);
    tp += tapeField(text) + QStringLiteral(",%1,%2\r\n").arg(l.step).arg(l.sound);
  }
  res.tp = sjis::encode(tp);

  // Readings for the voice: every name and headsign the feed gives a reading for.
  QString yomi = QStringLiteral("# text,reading\n");
  QStringList seen;
  auto addReading = [&](const QString& text, const QString& reading) {
    if (text.isEmpty() || reading.isEmpty() || reading == text || seen.contains(text)) return;
    seen << text;
    yomi += csv::field(text) + QLatin1Char(',') + csv::field(reading) + QLatin1Char('\n');
  };
  for (const StopLine& s : res.stops) addReading(s.boardName, s.reading);
  QStringList heads{res.headsign};
  for (const StopLine& s : res.stops)
    if (!heads.contains(s.headsign)) heads << s.headsign;
  for (const QString& h : heads)
    addReading(h, gtfs::translate(feed, QStringLiteral("ja-Hrkt"), QStringLiteral("trips"),
                                  QStringLiteral("trip_headsign"), QString(), h, true));
  res.yomi = yomi.toUtf8();

  // The comment holds no comma: every reader takes it as a comment then.
  QString jikoku = QStringLiteral("# row seconds (from this stop to the next)\n");
  for (int i = 0; i < n; ++i)
    if (res.stops[i].seconds >= 0) jikoku += QStringLiteral("%1,%2\n").arg(i + 1).arg(res.stops[i].seconds);
  res.jikoku = jikoku.toUtf8();

  // The LCD board: the destination and the stops in four languages, the IC-card fares.
  auto isKana = [](const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
      const ushort u = c.unicode();
      return (u >= 0x3041 && u <= 0x30FF) || c.isSpace() || c.isPunct() || c.isDigit();
    });
  };
  const QString tTable = QStringLiteral("trips"), tField = QStringLiteral("trip_headsign");
  QString lcd = QStringLiteral(
      "# destination,ja,en,zh,ko / colour,#RRGGBB / stop,row,reading,en,zh,ko / ic,row,fares by ticket\n");
  lcd += QStringLiteral("destination,%1,%2,%3,%4\n")
             .arg(csv::field(res.headsign), csv::field(headEn),
                  csv::field(chinese(feed, tTable, tField, QString(), trip->headsign.trimmed())),
                  csv::field(gtfs::translate(feed, QStringLiteral("ko"), tTable, tField, QString(),
                                             trip->headsign.trimmed())));
  // The route box in the route's own colour, where the feed gives one.
  if (const gtfs::Route* route = feed.route(trip->routeId); route && !route->color.isEmpty())
    lcd += QStringLiteral("colour,#%1\n").arg(route->color);
  for (int i = 0; i < n; ++i) {
    const StopLine& s = res.stops[i];
    lcd += QStringLiteral("stop,%1,%2,%3,%4,%5\n")
               .arg(i + 1)
               .arg(csv::field(isKana(s.reading) ? s.reading : QString()), csv::field(s.en), csv::field(s.zh),
                    csv::field(s.ko));
  }
  if (hasIc) {
    for (int j = 0; j < n; ++j) {
      QString line = QStringLiteral("ic,%1").arg(j + 1);
      for (int t = 1; t <= res.tickets; ++t)
        line += QStringLiteral(",%1").arg(ticketCell(icCell, icLowest.value_or(0), t, j));
      lcd += line + QLatin1Char('\n');
    }
  }
  lcd += transferRecords(feed, trip->routeId, res.stops);
  res.lcd = lcd.toUtf8();
  res.liveStops = liveStops(feed, tripId);
  res.ok = true;
  return res;
}

QStringList existingFiles(const QString& number, const QString& fareDir, const QString& tapeDir) {
  const QString num = routeFileNumber(number);
  if (num.isEmpty()) return {};
  const QDir fares(fareDir.isEmpty() ? QStringLiteral(".") : fareDir);
  const QDir tapes(tapeDir.isEmpty() ? QStringLiteral(".") : tapeDir);
  QStringList out;
  using operation::routefiles::Kind;
  for (Kind k : {Kind::Fares, Kind::Timing, Kind::Lcd, Kind::Stops})
    if (QFileInfo::exists(fares.filePath(operation::routefiles::name(k, num)))) out << operation::routefiles::name(k, num);
  for (Kind k : {Kind::Announcements, Kind::Readings})
    if (QFileInfo::exists(tapes.filePath(operation::routefiles::name(k, num)))) out << operation::routefiles::name(k, num);
  return out;
}

QStringList changes(const Result& result, const QString& number, const QString& fareDir) {
  const QString num = routeFileNumber(number);
  const QDir fares(fareDir.isEmpty() ? QStringLiteral(".") : fareDir);
  const QString name = operation::routefiles::name(operation::routefiles::Kind::Fares, num);
  if (num.isEmpty() || !QFileInfo::exists(fares.filePath(name))) return {};
  const DataIo::ReadResult old = DataIo::ReadFareFile(fares.filePath(name), 1);
  if (old.kind != DataIo::ReadResult::Ok)
    return {QCoreApplication::translate("gtfsimport", "今ある %1 は読めないため、比べられません (%2)")
                .arg(name, old.message.simplified())};
  QStringList out;
  const int before = int(old.rows.size()), after = int(result.rows.size());
  if (before != after) out << QCoreApplication::translate("gtfsimport", "停留所の数: %1 → %2").arg(before).arg(after);
  QStringList stops;
  for (int i = 0; i < std::max(before, after); ++i) {
    const QString a = i < before ? old.rows[size_t(i)].StopName : QString();
    const QString b = i < after ? result.rows[size_t(i)].StopName : QString();
    if (a == b) continue;
    stops << QCoreApplication::translate("gtfsimport", "停留所 %1: %2 → %3")
                 .arg(i + 1)
                 .arg(a.isEmpty() ? QCoreApplication::translate("gtfsimport", "(なし)") : a,
                      b.isEmpty() ? QCoreApplication::translate("gtfsimport", "(なし)") : b);
  }
  if (stops.size() > 10)
    stops = stops.mid(0, 10) << QCoreApplication::translate("gtfsimport", "ほか停留所 %1 か所").arg(stops.size() - 10);
  out << stops;
  // Fares by ticket column, on the rows both have.
  int changed = 0;
  QStringList first;
  for (int j = 0; j < std::min(before, after); ++j) {
    const FareRow &a = old.rows[size_t(j)], &b = result.rows[size_t(j)];
    if (a.SeiriNum != b.SeiriNum) {
      if (changed++ < 5)
        first << QCoreApplication::translate("gtfsimport", "停留所 %1 の整理券番号 %2 → %3")
                     .arg(j + 1)
                     .arg(a.SeiriNum)
                     .arg(b.SeiriNum);
    }
    for (int c = 1; c <= DataIo::kCols; ++c) {
      if (c == kStepColumn || a.Col[size_t(c)] == b.Col[size_t(c)]) continue;
      if (changed++ < 5)
        first << QCoreApplication::translate("gtfsimport", "停留所 %1 (%2) の整理券 %3 の運賃 %4 → %5")
                     .arg(j + 1)
                     .arg(b.StopName)
                     .arg(c <= 30 ? c : c - 1)
                     .arg(a.Col[size_t(c)])
                     .arg(b.Col[size_t(c)]);
    }
  }
  if (changed)
    out << QCoreApplication::translate("gtfsimport", "運賃表で変わる欄 %1 (%2%3)")
               .arg(changed)
               .arg(first.join(QCoreApplication::translate("gtfsimport", "、")),
                    changed > 5 ? QCoreApplication::translate("gtfsimport", " ほか") : QString());
  return out;
}

bool write(const Result& result, const QString& number, const QString& fareDir, const QString& tapeDir,
           QString& error) {
  if (!result.ok) {
    error = QCoreApplication::translate("gtfsimport", "取り込みに失敗した系統は書き込めません");
    return false;
  }
  const QString num = routeFileNumber(number);
  if (num.isEmpty()) {
    error =
        QCoreApplication::translate("gtfsimport", "系統番号 \"%1\" は 5 桁までの数字で指定してください").arg(number);
    return false;
  }
  const QDir fare(fareDir.isEmpty() ? QStringLiteral(".") : fareDir);
  const QDir tape(tapeDir.isEmpty() ? QStringLiteral(".") : tapeDir);
  for (const QDir& d : {fare, tape})
    if (!d.exists()) {
      error = QCoreApplication::translate("gtfsimport", "フォルダー %1 がありません")
                  .arg(QDir::toNativeSeparators(d.path()));
      return false;
    }
  const std::pair<QString, const QByteArray*> files[] = {
      {fare.filePath(operation::routefiles::name(operation::routefiles::Kind::Fares, num)), &result.hy3},
      {fare.filePath(operation::routefiles::name(operation::routefiles::Kind::Timing, num)), &result.jikoku},
      {fare.filePath(operation::routefiles::name(operation::routefiles::Kind::Lcd, num)), &result.lcd},
      {fare.filePath(operation::routefiles::name(operation::routefiles::Kind::Stops, num)), &result.liveStops},
      {tape.filePath(operation::routefiles::name(operation::routefiles::Kind::Announcements, num)), &result.tp},
      {tape.filePath(operation::routefiles::name(operation::routefiles::Kind::Readings, num)), &result.yomi},
  };
  // Every file is written to its temporary first; only when all are whole do they replace the old ones.
  std::vector<std::unique_ptr<QSaveFile>> saves;
  for (const auto& [path, bytes] : files) {
    auto f = std::make_unique<QSaveFile>(path);
    if (!f->open(QIODevice::WriteOnly) || f->write(*bytes) != bytes->size() || !f->flush()) {
      error = QCoreApplication::translate("gtfsimport", "%1 を書き込めません: %2")
                  .arg(QDir::toNativeSeparators(path), f->errorString());
      for (auto& s : saves) s->cancelWriting();
      f->cancelWriting();
      return false;
    }
    saves.push_back(std::move(f));
  }
  for (size_t i = 0; i < saves.size(); ++i) {
    if (!saves[i]->commit()) {
      error = QCoreApplication::translate("gtfsimport", "%1 を書き込めません: %2")
                  .arg(QDir::toNativeSeparators(files[i].first), saves[i]->errorString());
      for (size_t k = i + 1; k < saves.size(); ++k) saves[k]->cancelWriting();
      return false;
    }
  }
  return true;
}
}  // namespace gtfsimport
