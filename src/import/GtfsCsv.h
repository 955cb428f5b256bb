// The CSV of feed files: UTF-8 (a byte-order mark may lead) or code page 932, RFC 4180 quoting,
// CR LF, LF or CR line ends. The bytes are read a piece at a time from the file or the zip entry and
// records come one at a time, their fields as bytes turned into text only when asked for, so a large
// stop_times.txt is never held whole, neither as bytes nor as text.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace gtfs {
// The header of a feed file: a field's column by its name (names are trimmed; a BOM is not part of
// the first name).
struct Header {
  QStringList names;
  QHash<QString, int> index;
  int column(const QString& name) const { return index.value(name, -1); }
};

class CsvParser;

// One record; a field past the end of a short record is empty. Unquoted fields lose the blanks
// around them (feeds write " 139.68" in coordinates, and an ideographic space counts as a blank);
// quoted fields keep every character.
class Record {
 public:
  int line = 0;  // the line the record starts on, 1-based
  int size() const { return int(spans_->size()); }
  QString value(int column) const;
  // The field's bytes as the file has them (after unquoting and trimming); empty past the end.
  QByteArrayView bytes(int column) const;
  // The field is plain ASCII, so its bytes are its text in either code.
  bool ascii(int column) const;

 private:
  friend class CsvParser;
  struct Span {
    size_t begin = 0, size = 0;
  };
  const char* base_ = nullptr;  // where the spans are counted from
  const std::vector<Span>* spans_ = nullptr;
  QStringDecoder* cp932_ = nullptr;  // null: the file is UTF-8
};

// The state of one file's reading, fed its bytes in pieces of any size (a piece may end anywhere
// but inside a multi-byte character). The first record is the header, then onRecord runs for each
// record (blank lines are skipped). feed() and finish() return false with error set (Japanese,
// naming the line) when a quoted field is never closed or onRecord returns false; error is then
// onRecord's own when it set one.
class CsvParser {
 public:
  CsvParser(Header& header, std::function<bool(const Record&)> onRecord, QString& error, bool cp932);
  bool feed(const char* data, size_t size);
  bool finish();
  // A parser that starts after the header (its records are records), at the start of a record.
  void headerDone() { haveHeader_ = true; }
  bool headerRead() const { return haveHeader_; }
  // Nothing of a record read yet (no open quote, no field begun, no CR waiting for its LF).
  bool atRecordStart() const {
    return state_ == State::Field && !anyChar_ && buf_.empty() && spans_.empty() && !skipLf_ && !quotedCr_;
  }
  // The line the next byte is on; set it at a record's start where bytes before were read elsewhere.
  int line() const { return line_; }
  void setLine(int line) { line_ = recordLine_ = line; }

 private:
  enum class State { Field, Quoted, QuoteSeen, AfterQuote };
  bool endField();
  bool endRecord();
  // Hands the record in spans_ (counted from base) on: the header, or to onRecord.
  bool deliver(const char* base, int line);
  // Whole lines from a record's start, split where they lie without a copy, as long as a line
  // ends in LF (or CR LF) within the piece and holds no quote, no other CR and no byte of a
  // multi-byte character the state machine would read differently. Returns where it stopped;
  // ok false when onRecord refused a record.
  const char* wholeLines(const char* p, const char* end, bool& ok);
  // The length of the character starting at p (1 for ASCII), and whether it is a blank.
  size_t charLength(const char* p, const char* end) const;
  bool isIdeographicSpace(const char* p, size_t len) const;

  Header& header_;
  std::function<bool(const Record&)> onRecord_;
  QString& error_;
  bool cp932_;
  QStringDecoder decoder_;
  State state_ = State::Field;
  bool haveHeader_ = false;
  std::string buf_;                  // the current record's fields, one after another
  std::vector<Record::Span> spans_;  // and where each lies in buf_
  size_t fieldBegin_ = 0;            // where the current field starts in buf_
  size_t firstSolid_ = std::string::npos, solidEnd_ = 0;  // its first non-blank byte, the end of its last
  bool quoted_ = false;              // the current field started with a quote
  bool anyChar_ = false;             // the current record holds something (a blank line holds nothing)
  bool skipLf_ = false;              // a CR ended the last record: a LF right after it belongs to it
  bool quotedCr_ = false;            // a CR inside quotes, not yet known to start a CR LF
  int line_ = 1, recordLine_ = 1, openLine_ = 1;
};

// A stretch of a file's records read on a worker thread (readFeedCsvInParallel): add() runs for
// each of its records there, in order, their lines counted from the stretch's first; fold() then
// runs on the reading thread, stretches in the file's order, with what to add to those lines. A
// record's bytes last only while add() runs: keep copies.
class Batch {
 public:
  virtual ~Batch() = default;
  virtual void add(const Record& r) = 0;
  virtual bool fold(int lineOffset, QString& error) = 0;
};
// Made on the reading thread for each stretch once the header is read, given the stretch's size.
using MakeBatch = std::function<std::unique_ptr<Batch>(bool cp932, size_t bytes)>;

// Memory straight from the system, handed back as soon as it is freed: for the buffers worker
// threads fill, which the allocator would otherwise keep in arenas of those threads.
void* pagesAllocate(size_t bytes);
void pagesFree(void* p, size_t bytes);
template <class T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(pagesAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { pagesFree(p, n * sizeof(T)); }
  friend bool operator==(const PageAllocator&, const PageAllocator&) { return true; }
  friend bool operator!=(const PageAllocator&, const PageAllocator&) { return false; }
};
template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;
using PageString = std::basic_string<char, std::char_traits<char>, PageAllocator<char>>;

// Reads a whole text already in memory (tests).
bool readCsv(const QByteArray& bytes, Header& header, const std::function<bool(const Record&)>& onRecord,
             QString& error);

// A feed file read from the device in pieces: UTF-8 (a BOM may lead); where that turns out not to
// be UTF-8, the device is opened again by reopen and read as code page 932 when it is that, with
// cp932 set. onStart runs before each reading's first record (so a reading begun as UTF-8 can be
// undone); a file of more than maxBytes is refused. False with error set when it is neither code,
// cannot be read, is too large or its CSV is broken.
bool readFeedCsv(const std::function<std::unique_ptr<QIODevice>(QString& error)>& reopen, qint64 maxBytes,
                 Header& header, const std::function<void()>& onStart,
                 const std::function<bool(const Record&)>& onRecord, bool& cp932, QString& error);
// The same for a large file whose records are turned into what is kept on worker threads, a
// stretch of lines at a time, and folded in the file's order: the records are the same as
// readFeedCsv's, line numbers and all.
bool readFeedCsvInParallel(const std::function<std::unique_ptr<QIODevice>(QString& error)>& reopen,
                           qint64 maxBytes, Header& header, const std::function<void()>& onStart,
                           const MakeBatch& makeBatch, bool& cp932, QString& error);
}  // namespace gtfs
