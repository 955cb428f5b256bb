// hy3tool: authors fare data files (*.hy3) from route CSV, turns them back into CSV, checks what
// the simulator's loader would do with them, and makes routes from GTFS feeds. Exit 0 fine, 1 bad
// input or problems found, 2 usage.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "import/FeedZip.h"
#include "import/GtfsFeed.h"
#include "import/GtfsImport.h"
#include "lcd/LcdSideFile.h"
#include "operation/DataIo.h"
#include "operation/Hy3Csv.h"
#include "platform/SafeSave.h"

namespace {
// Picks a command from the first argument and the argument count, and hands it to one function
// whose return value becomes the exit status. Those functions read their input, stop at the first
// failure with a message on standard error, and only then print or save a result, so a refused run
// has written no output file. The formats are handled by hy3csv, DataIo, lcd, gtfs and gtfsimport;
// the code here decides the order of the checks and the wording. Commands share no state beyond
// constants.
constexpr qint64 kMaxCsvBytes = 64 * 1024 * 1024;

// Messages stay off standard output because decode and lcd-template put their data there, often to
// be redirected into a file.
void err(const QString& text) { std::fprintf(stderr, "hy3tool: %s\n", text.toUtf8().constData()); }

// Writes by length rather than as a C string, so a zero byte does not cut the output short.
void out(const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); }

// Each command's usage lines, in the order the full usage lists them.
struct Help {
  const char* command;
  // One or more whole lines, each with its newline, so help can print them as they stand.
  const char* lines;
};
// Read only for help texts. main compares command names by itself, so a new command needs an entry
// here and a branch there.
constexpr Help kHelp[] = {
    {"encode", "hy3tool encode ROUTE.csv OUT.hy3   路線の CSV (UTF-8) から運賃データファイルを作る\n"},
    {"decode", "hy3tool decode IN.hy3              運賃データファイルを路線の CSV にして標準出力に出す\n"},
    {"check", "hy3tool check IN.hy3               停留所の数、シミュレーターが読み込める区間、問題点\n"},
    {"gtfs",
     "hy3tool gtfs list FEED [--date DAY] GTFS フィード (フォルダーか .zip) の系統と停留所の並び\n"
     "                    DAY: YYYYMMDD、平日、土曜、休日 (その日に走る便だけ)\n"
     "hy3tool gtfs import FEED (--trip TRIP_ID | --route ROUTE) --number N --out DIR [--replace]\n"
     "                    [--minor-units] [--fare-class CLASS] [--date DAY] [--overwrite]\n"
     "                                   N.hy3、Ntp.csv、Nyomi.csv、Njikoku.csv、Nlcd.csv、Nstops.csv を DIR に書く\n"
     "                                   (DIR に系統 N のファイルがすでにあるときは変わるところを出し、\n"
     "                                   --overwrite のときだけ置き換える)\n"},
    {"lcd-template", "hy3tool lcd-template IN.hy3 [OUT]  液晶表示器の補助ファイル (<route>lcd.csv) のひな形\n"},
};

void printUsage(std::FILE* to) {
  std::fputs("使い方:\n", to);
  for (const Help& h : kHelp) {
    QByteArray lines(h.lines);
    // The first line of an entry gets its two-space indent below; this gives the same to the later
    // ones. A second "hy3tool" line is caught by the first replacement, and a continuation line,
    // known by its long run of leading spaces, by the second.
    lines.replace("\nhy3tool", "\n  hy3tool").replace("\n           ", "\n             ");
    std::fputs(("  " + lines).constData(), to);
  }
  std::fputs(
      "  hy3tool help [COMMAND]、hy3tool COMMAND --help  説明\n  hy3tool --version                  バージョン\n", to);
}

// A command line the tool does not understand: the usage on standard error, status 2.
int usage() {
  printUsage(stderr);
  return 2;
}

// An argument of gtfs list or gtfs import that has no place: named, then the usage.
int unexpected(const QString& arg) {
  // --date gets here only from gtfsList, when it is the last argument and has no value. gtfsImport
  // reports missing values itself.
  err(arg == QLatin1String("--date")        ? QStringLiteral("--date の値がありません")
      : arg.startsWith(QLatin1String("--")) ? QStringLiteral("%1 というオプションはありません").arg(arg)
                                            : QStringLiteral("余分な引数 %1").arg(arg));
  return usage();
}

// hy3tool --help, hy3tool help [CMD], hy3tool CMD --help: on standard output, status 0.
int help(const QString& command) {
  if (command.isEmpty()) {
    printUsage(stdout);
    return 0;
  }
  // Also reached by an unknown command followed by --help, which ends with the usage and status 2
  // rather than 0.
  for (const Help& h : kHelp)
    if (command == QLatin1String(h.command)) {
      std::fputs(h.lines, stdout);
      return 0;
    }
  err(QStringLiteral("%1 というコマンドはありません").arg(command));
  return usage();
}

// Reads a whole input file, or no more than limit + 1 bytes of it so an oversized one can be told.
bool readInput(const QString& path, qint64 limit, QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    err(QStringLiteral("%1: 開けません: %2").arg(path, f.errorString()));
    return false;
  }
  // An oversized file still counts as a success: with a limit of 10, a file of 50 bytes yields 11.
  // Telling that apart is left to whoever uses the bytes.
  bytes = f.read(limit + 1);
  // read() gives an empty array on failure, which would look like an empty file without this test.
  if (f.error() != QFileDevice::NoError) {
    err(QStringLiteral("%1: 読めません: %2").arg(path, f.errorString()));
    return false;
  }
  return true;
}

int encode(const QString& in, const QString& outPath) {
  QByteArray csv;
  if (!readInput(in, kMaxCsvBytes, csv)) return 1;
  // A file of exactly kMaxCsvBytes is accepted; the one extra byte readInput may return is what
  // shows a longer one.
  if (csv.size() > kMaxCsvBytes) {
    err(QStringLiteral("%1: %2 バイトを超えています (路線の CSV ではありません)").arg(in).arg(kMaxCsvBytes));
    return 1;
  }
  std::vector<FareRow> rows;
  hy3csv::Problem problem;
  if (!hy3csv::parse(csv, rows, problem)) {
    // where() can be empty, and then the message leaves the place out instead of showing two
    // colons in a row.
    const QString where = problem.where();
    err(where.isEmpty() ? QStringLiteral("%1: %2").arg(in, problem.text)
                        : QStringLiteral("%1: %2: %3").arg(in, where, problem.text));
    return 1;
  }
  // Saved whole or not at all: a failed write leaves no half file and keeps an older one whole.
  QString why;
  if (!safesave::write(outPath, hy3csv::toHy3(rows), &why)) {
    err(QStringLiteral("%1: 書き込めません: %2").arg(outPath, why));
    return 1;
  }
  std::printf("%s: 停留所 %d か所\n", outPath.toUtf8().constData(), int(rows.size()));
  return 0;
}

int decode(const QString& in) {
  QByteArray bytes;
  if (!readInput(in, DataIo::kMaxFareFileBytes, bytes)) return 1;
  // The lowest section puts no limit on the stop count: decode shows what the file holds, and
  // check is the one that tells what the simulator would refuse.
  const DataIo::ReadResult res = DataIo::ParseFareBytes(bytes, std::numeric_limits<int16_t>::min());
  // This comes first because the tests below rely on a stop count that was really read. A
  // failedRecord of 0 means that the file ended before its two-byte count was complete; another
  // value is the record that was cut off.
  if (res.kind == DataIo::ReadResult::Failure) {
    err(res.failedRecord == 0
            ? QStringLiteral("%1: 2 バイトの停留所数より短いファイルです").arg(in)
            : QStringLiteral("%1: レコード %2 (全 %3) が途中で切れています (ファイルは %4 バイトで終わります)")
                  .arg(in)
                  .arg(res.failedRecord)
                  .arg(res.stopCount)
                  .arg(res.bytesTotal));
    return 1;
  }
  // A count that was read can still be negative or zero, as the parser was given no lower bound
  // that rules it out. Both end here, so the CSV is not printed for a file without stops.
  if (res.stopCount < 0) {
    err(QStringLiteral("%1: 停留所の数 %2 が負です").arg(in).arg(res.stopCount));
    return 1;
  }
  if (res.stopCount == 0) {
    err(QStringLiteral("%1: 停留所がありません (路線が入っていません)").arg(in));
    return 1;
  }
  if (res.kind == DataIo::ReadResult::TooManyStops) {
    err(QStringLiteral("%1: 停留所が %2 か所あり、1 路線に入る %3 か所を超えています")
            .arg(in)
            .arg(res.stopCount)
            .arg(DataIo::kRows));
    return 1;
  }
  // A warning only: the CSV still goes to standard output and the status stays 0. The check needs
  // the raw bytes as well as the parsed rows.
  for (int r : hy3csv::badNames(bytes, res.rows))
    err(QStringLiteral("%1: 注意: レコード %2: 停留所名が Shift_JIS として正しくありません").arg(in).arg(r));
  out(hy3csv::toCsv(res.rows));
  return 0;
}

int lcdTemplate(const QString& in, const QString& outPath) {
  QByteArray bytes;
  if (!readInput(in, DataIo::kMaxFareFileBytes, bytes)) return 1;
  const DataIo::ReadResult res = DataIo::ParseFareBytes(bytes, std::numeric_limits<int16_t>::min());
  // Where decode tells the cases apart, this refuses everything but Ok with one message and points
  // to check for the details.
  if (res.kind != DataIo::ReadResult::Ok) {
    err(QStringLiteral("%1: シミュレーターが読み込める運賃データファイルではありません (hy3tool check で調べられます)")
            .arg(in));
    return 1;
  }
  const QByteArray text = lcd::sideTemplate(res.rows);
  // Without OUT the template itself is the output, so the line with the stop count is not printed
  // after it.
  if (outPath.isEmpty()) {
    out(text);
    return 0;
  }
  // An existing side file holds work done by hand: never overwrite it.
  if (QFile::exists(outPath)) {
    err(QStringLiteral("%1: すでにあります (上書きしません)").arg(outPath));
    return 1;
  }
  QString why;
  if (!safesave::write(outPath, text, &why)) {
    err(QStringLiteral("%1: 書き込めません: %2").arg(outPath, why));
    return 1;
  }
  std::printf("%s: 停留所 %d か所\n", outPath.toUtf8().constData(), int(res.rows.size()));
  return 0;
}

int check(const QString& in) {
  QByteArray bytes;
  if (!readInput(in, DataIo::kMaxFareFileBytes, bytes)) return 1;
  const hy3csv::CheckReport rep = hy3csv::check(bytes);
  // The path stands before each line, so the results of several runs can be joined and still be
  // told apart.
  for (const QString& line : rep.lines) out((in + QStringLiteral(": ") + line + QLatin1Char('\n')).toUtf8());
  // The status follows the problem count, not the presence of lines: a report may have lines and
  // still end with 0.
  return rep.problems == 0 ? 0 : 1;
}
void line(const QString& text) { out((text + QLatin1Char('\n')).toUtf8()); }

// Prints its own messages, so on false a caller only has to return 1. The opened files are
// released on return while feed lives on, so a Feed must not point into them.
bool loadFeed(const QString& path, gtfs::Feed& feed) {
  QString error;
  std::unique_ptr<gtfs::FeedFiles> files = gtfs::openFeed(path, error);
  if (!files) {
    err(error);
    return false;
  }
  QStringList errors;
  if (!gtfs::loadFeed(*files, feed, errors)) {
    for (const QString& e : errors) err(QStringLiteral("%1: %2").arg(path, e));
    return false;
  }
  return true;
}

// --date's value, or nothing (with the message printed) when it is none.
std::optional<gtfs::ServiceDay> serviceDay(const QString& text) {
  // Both callers pass an empty string when --date was not given. parse must accept that, or a
  // plain run without the option would end with status 2.
  const std::optional<gtfs::ServiceDay> day = gtfs::ServiceDay::parse(text);
  if (!day) err(QStringLiteral("--date %1: 日付 (YYYYMMDD) か 平日・土曜・休日 で指定してください").arg(text));
  return day;
}

int gtfsList(const QStringList& args) {
  QString path, date;
  for (int i = 0; i < args.size(); ++i) {
    // A --date in last place fails this test, and the next one because of its dashes, and so ends
    // in unexpected(). A second path ends there too.
    if (args[i] == QLatin1String("--date") && i + 1 < args.size())
      date = args[++i];
    else if (path.isEmpty() && !args[i].startsWith(QLatin1String("--")))
      path = args[i];
    else
      return unexpected(args[i]);
  }
  if (path.isEmpty()) {
    err(QStringLiteral("フィード (FEED) がありません"));
    return usage();
  }
  // Checked before the feed is loaded, so a mistyped day is reported at once.
  const std::optional<gtfs::ServiceDay> day = serviceDay(date);
  if (!day) return 2;
  gtfs::Feed feed;
  if (!loadFeed(path, feed)) return 1;
  // Runs parallel to feed.routes: listed[i] holds the patterns of feed.routes[i], so the two must
  // keep the same length and order.
  const QVector<QVector<gtfs::Pattern>> listed = gtfs::allPatterns(feed, *day);
  if (day->kind != gtfs::ServiceDay::Kind::Any) line(QStringLiteral("運行日 %1 に走る便").arg(day->label()));
  for (int i = 0; i < feed.routes.size(); ++i) {
    const gtfs::Route& r = feed.routes[i];
    line(QStringLiteral("系統 %1  番号 %2  %3")
             .arg(r.id, r.shortName.isEmpty() ? QStringLiteral("-") : r.shortName, r.longName));
    for (const gtfs::Pattern& p : listed[i]) {
      QString text = QStringLiteral("  便 %1  行先 %2  停留所 %3  便数 %4")
                         .arg(p.tripId, p.headsign)
                         .arg(p.stopIds.size())
                         .arg(p.trips);
      // Section and interval are added only when present; a section of 0 means there is none to
      // show.
      if (p.section > 0) text += QStringLiteral("  区間 %1").arg(p.section);
      if (!p.interval.isEmpty()) text += QStringLiteral("  間隔 %1").arg(p.interval);
      line(text);
    }
  }
  return 0;
}

// Refuses in a fixed order: faults in the command line give 2 before the feed is opened, then a
// bad feed, a failed build, files already there and a failed write give 1.
int gtfsImport(const QStringList& args) {
  QString feedPath, trip, route, number, dir, fareClass, date;
  bool replace = false, minorUnits = false, overwrite = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Captures i by reference, so ++i makes the loop skip the value just taken. a stays bound to
    // the option's name, which the message needs. The value is not looked at: one that begins with
    // dashes is taken as well, and an option given twice keeps its last value.
    auto value = [&](QString& into) {
      if (i + 1 >= args.size()) {
        err(QStringLiteral("%1 の値がありません").arg(a));
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == QLatin1String("--trip")) {
      if (!value(trip)) return usage();
    } else if (a == QLatin1String("--route")) {
      if (!value(route)) return usage();
    } else if (a == QLatin1String("--number")) {
      if (!value(number)) return usage();
    } else if (a == QLatin1String("--out")) {
      if (!value(dir)) return usage();
    } else if (a == QLatin1String("--fare-class")) {
      if (!value(fareClass)) return usage();
    } else if (a == QLatin1String("--date")) {
      if (!value(date)) return usage();
    } else if (a == QLatin1String("--replace"))
      replace = true;
    else if (a == QLatin1String("--minor-units"))
      minorUnits = true;
    else if (a == QLatin1String("--overwrite"))
      overwrite = true;
    else if (feedPath.isEmpty() && !a.startsWith(QLatin1String("--")))
      feedPath = a;
    else
      return unexpected(a);
  }
  // What is missing is named before the usage.
  const QString missing = feedPath.isEmpty()                  ? QStringLiteral("フィード (FEED) がありません")
                          : trip.isEmpty() && route.isEmpty() ? QStringLiteral("--trip か --route がありません")
                          : !trip.isEmpty() && !route.isEmpty()
                              ? QStringLiteral("--trip と --route はどちらか一方だけ指定します")
                          : number.isEmpty() ? QStringLiteral("--number がありません")
                          : dir.isEmpty()    ? QStringLiteral("--out がありません")
                                             : QString();
  // Only the first fault found is named. Exactly one of --trip and --route must be given, so both
  // together are refused just as neither is.
  if (!missing.isEmpty()) {
    err(missing);
    return usage();
  }
  // An empty result marks a number that cannot be used. Testing it here lets the later calls build
  // file names from it.
  if (gtfsimport::routeFileNumber(number).isEmpty()) {
    err(QStringLiteral("--number %1: 系統番号は 5 桁までの数字です").arg(number));
    return 2;
  }
  const std::optional<gtfs::ServiceDay> day = serviceDay(date);
  if (!day) return 2;
  gtfs::Feed feed;
  if (!loadFeed(feedPath, feed)) return 1;
  // The day matters only here, for choosing a trip on the route. A trip named with --trip goes to
  // build() as given, which has to report an unknown one.
  if (trip.isEmpty()) {
    QString error;
    trip = gtfsimport::tripForRoute(feed, route, error, *day);
    if (trip.isEmpty()) {
      err(error);
      return 1;
    }
  }
  gtfsimport::Options options;
  options.replace = replace;
  options.minorUnits = minorUnits;
  options.fareClass = fareClass;
  // The result is held in memory until write() below, which is why the failure message can say
  // that nothing was written.
  const gtfsimport::Result res = gtfsimport::build(feed, trip, options);
  if (!res.ok) {
    for (const QString& e : res.errors) err(e);
    err(QStringLiteral("何も書き込んでいません"));
    return 1;
  }
  // The route's files already there are replaced only when asked, and what changes is said first.
  const QStringList existing = gtfsimport::existingFiles(number, dir, dir);
  if (!existing.isEmpty()) {
    line(QStringLiteral("系統 %1 のファイル (%2) はすでにあります")
             .arg(gtfsimport::routeFileNumber(number), existing.join(QStringLiteral("、"))));
    // Printed even when the run is then refused, so leaving out --overwrite serves as a preview
    // that ends with status 1.
    const QStringList changed = gtfsimport::changes(res, number, dir);
    // Speaks of the fare table alone. It does not end the run: with --overwrite the files are
    // written even so.
    if (changed.isEmpty()) line(QStringLiteral("  運賃表の停留所と運賃は今のものと同じです"));
    for (const QString& c : changed) line(QStringLiteral("  ") + c);
    if (!overwrite) {
      err(QStringLiteral("置き換えるには --overwrite を付けてください。何も書き込んでいません"));
      return 1;
    }
  }
  QString error;
  if (!gtfsimport::write(res, number, dir, dir, error)) {
    err(error);
    return 1;
  }
  const QString num = gtfsimport::routeFileNumber(number);
  for (const QString& s : res.summary()) line(s);
  // One arg() call fills every %1, so with num 12 the line reads 12.hy3 12tp.csv and so on.
  line(QStringLiteral("書き込み: %1.hy3 %1tp.csv %1yomi.csv %1jikoku.csv %1lcd.csv %1stops.csv").arg(num));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const QString cmd = QString::fromLocal8Bit(argv[1]);
  const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
  if (cmd == QLatin1String("--version") && argc == 2) {
    std::fputs("hy3tool " TARVEL_VERSION "\n", stdout);
    return 0;
  }
  if ((cmd == QLatin1String("--help") || cmd == QLatin1String("-h")) && argc == 2) return help({});
  if (cmd == QLatin1String("help") && argc <= 3) return help(argc == 3 ? arg(2) : QString());
  // Runs before the commands count their arguments, so "encode --help" gets its help and not a
  // usage error. It looks at every later argument, so a file named -h cannot be passed under that
  // bare name.
  for (int i = 2; i < argc; ++i)
    if (arg(i) == QLatin1String("--help") || arg(i) == QLatin1String("-h")) return help(cmd);
  // argc includes the program and the command, so 4 means two operands. A wrong count matches no
  // branch and falls through to the usage at the end.
  if (cmd == QLatin1String("encode") && argc == 4) return encode(arg(2), arg(3));
  if (cmd == QLatin1String("decode") && argc == 3) return decode(arg(2));
  if (cmd == QLatin1String("check") && argc == 3) return check(arg(2));
  if (cmd == QLatin1String("gtfs") && argc >= 3) {
    // Feed paths, trip ids and route names are UTF-8, whatever the terminal's locale says.
    QStringList rest;
    // Starts after the subcommand, so gtfsList and gtfsImport see only their own arguments, from
    // index 0.
    for (int i = 3; i < argc; ++i) rest << QString::fromUtf8(argv[i]);
    const QString sub = QString::fromUtf8(argv[2]);
    // A subcommand that is neither of these two also falls through to the final usage.
    if (sub == QLatin1String("list")) return gtfsList(rest);
    if (sub == QLatin1String("import")) return gtfsImport(rest);
  }
  // A missing OUT becomes an empty string, which lcdTemplate takes as standard output.
  if (cmd == QLatin1String("lcd-template") && (argc == 3 || argc == 4))
    return lcdTemplate(arg(2), argc == 4 ? arg(3) : QString());
  return usage();
}
