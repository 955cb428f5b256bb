// The LCD board's side file <route>lcd.csv beside the fare file: per route the destination in four
// languages, per stop its kana reading and its English, Chinese and Korean names, IC-card fares, the
// route's colour and the board's style, and the connections at each stop.
#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>
#include <array>
#include <vector>

#include "operation/DataIo.h"

namespace lcd {
// The languages of the board, in their rotation order.
enum Lang { Ja = 0, En = 1, Zh = 2, Ko = 3 };
inline constexpr int kLangCount = 4;

struct StopText {
  QString reading;                       // kana reading of the Japanese name
  std::array<QString, kLangCount> name;  // name[Ja] stays empty: the fare table holds the Japanese name
};

// One fault of the file: line and column are 1-based (column = field number).
struct SideProblem {
  int line = 0;
  int column = 0;
  QString text;
  QString message() const;  // "3行目 2列目: …"
};

// A connection at a stop: another line serving it, in that line's colour, with a short text.
struct Transfer {
  QString line;     // the line's name or number as its own box shows it ("12", "JR線")
  int colour = -1;  // 0xRRGGBB; -1 when not given
  QString text;     // "中央駅方面", "のりかえ"
};

// A colour as the file writes it: "#RRGGBB" or "RRGGBB" (as feeds give route colours); -1 when it
// is none of them.
int parseColour(const QString& text);

struct SideFile {
  std::array<QString, kLangCount> destination;  // empty where not given
  QMap<int, StopText> stops;                    // by fare-table row
  QMap<int, QVector<int16_t>> ic;               // by row: IC fares of tickets 1..n
  QMap<int, int> icLine;                        // by row: the line its ic record starts on
  int child = 0;                                // a flat-fare route's child fare; 0 when not given
  int childLine = 0;                            // the line of the child record
  int colour = -1;                              // the route's colour, 0xRRGGBB; -1 when not given
  bool white = false;                           // style,white: the white theme
  QMap<int, QList<Transfer>> transfers;         // by row: the connections at that stop
  QList<SideProblem> problems;                  // lines left out, with the reason
  bool hasIc() const { return !ic.isEmpty(); }  // some stop has IC fares
};

// Reads the file's bytes (UTF-8, a byte-order mark may lead; else code page 932; RFC 4180 quoting,
// CR LF or LF). A bad line is left out whole and named in problems; every good line is kept.
SideFile parseSideFile(const QByteArray& bytes);
// The ic lines against the route's fare table (rows 1..n): a stop's IC fares must reach its highest
// ticket with a cash fare. A shorter line is left out and named in problems with both counts.
void checkIcFares(SideFile& side, const FareRow* rows, int n);
// The child record against the route: it belongs to a flat-fare route only (one fare is flatFare);
// on any other route it is dropped and named in problems.
void checkChildFare(SideFile& side, int flatFare);
// The side file of a route: fareFolder + number + "lcd.csv". A missing file is an empty SideFile;
// one that cannot be read gives a single problem at line 0.
SideFile readSideFile(const QString& path);

// A side file to fill in by hand for the route's rows (rows 1..N of the fare file): the destination
// given as the last stop's name, an empty stop line per stop, and commented IC lines.
QByteArray sideTemplate(const std::vector<FareRow>& rows);
}  // namespace lcd
