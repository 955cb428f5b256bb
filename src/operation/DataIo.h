// A route's fare table with the bus's place on it, and the reader of the fare data files.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

struct FareRow {
  QString StopName;
  int16_t SeiriNum = 0;
  std::array<int16_t, 151> Col{};  // Col[1]..Col[150]; Col[0] is unused
};

namespace DataIo {
inline constexpr int kRows = 301;
inline constexpr int kCols = 150;

// A route as route setting leaves it: its fare table and where the bus is. The route the board
// shows is the trip's (operation/Trip.h), read through it.
struct Route {
  std::array<FareRow, kRows + 1> FareData{};  // rows 1..301; FareData[0] exists but is never used
  QString RouteText;      // the route digits as keyed, leading zeros kept
  int16_t Section = 0;    // 1..300
  int16_t CurStop = 0;    // 0-based; the current row is CurStop + 1
  int16_t StopCount = 0;  // N of the loaded file
};

void ClearFareData(Route& route);
// Stores one cell: col 1 the name, 2 the ticket number, 3..152 Col(col - 2). A row outside 1..301
// or a column outside 1..152 raises failure 9 (RtException) and stores nothing.
void SetFareData(Route& route, int row, int col, const QVariant& value);

// Reads the fare data file at path for a route starting at section (1..300). On success replaces
// the table, sets CurStop = section - 1 and StopCount = N, and returns true. On a refusal (missing
// file, N = 0, N - 1 < section, N > 301, a failure while opening or reading, a file cut short) shows
// the message box and returns false, leaving table and route state as they were.
bool LoadFareFile(Route& route, const QString& path, int16_t section);

// The checks and reading of LoadFareFile without messages or side effects, for tools and fuzzing.
// The refusals come in the order LoadFareFile checks them: Missing, Empty (N = 0),
// SectionTooLarge (N - 1 < section), TooManyStops (N > 301), then Failure while reading.
struct ReadResult {
  enum Kind { Ok, Missing, Empty, SectionTooLarge, TooManyStops, Failure } kind = Failure;
  int errorNumber = 0;        // for Failure: 62 for a file cut short, else the open/read failure
  int16_t stopCount = 0;      // N as read
  std::vector<FareRow> rows;  // rows 1..N (index 0 is row 1) when Ok
  QString message;            // the text LoadFareFile shows
  QString detail;             // what LoadFareFile adds on a line of its own: the file and folder, the valid sections
  int failedRecord = 0;       // for a cut file: the record (1-based) that ran past the end; 0 = N itself
  qint64 bytesUsed = 0;       // bytes taken by N and the records read (all N of them when Ok)
  qint64 bytesTotal = 0;      // bytes handed to the parser
};
// The largest file a route can use: N and 301 records with names of 65535 bytes.
inline constexpr qint64 kMaxFareFileBytes = 2 + qint64(kRows) * (304 + 65535);
ReadResult ReadFareFile(const QString& path, int16_t section);
ReadResult ParseFareBytes(const QByteArray& bytes, int16_t section);
}  // namespace DataIo
