// The feed files' CSV reader.
#include "import/GtfsCsv.h"

#include <QCoreApplication>
#include <QIODevice>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <cstring>
#include <string_view>

namespace gtfs {
namespace {
constexpr size_t npos = std::string::npos;

// The bytes that end a run of plain text in a bare field: separators, quotes, blanks, and the
// first byte of anything not ASCII.
struct Stops {
  bool at[256] = {};
  constexpr Stops() {
    for (int c = 0x80; c < 256; ++c) at[c] = true;
    for (unsigned char c : {',', '\r', '\n', '"', ' ', '\t'}) at[c] = true;
  }
};
constexpr Stops kRunStops;

// The bytes a whole line is looked at for: separators, quotes, CRs and anything not ASCII.
struct LineStops {
  bool at[256] = {};
  constexpr LineStops() {
    for (int c = 0x80; c < 256; ++c) at[c] = true;
    for (unsigned char c : {',', '\r', '"'}) at[c] = true;
  }
};
constexpr LineStops kLineStops;

// A stream (a zip entry being inflated) read ahead on a thread of its own, a few pieces at most,
// so inflating the next piece and parsing this one overlap. Only this thread touches the device
// until the reader is gone.
class ReadAhead {
 public:
  ReadAhead(QIODevice& dev, qint64 chunk) : dev_(dev), chunk_(chunk), thread_([this] { run(); }) {}
  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // The next piece into out: its size, 0 at the end, -1 when the device failed (error set).
  qint64 next(std::string& out, QString& error) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return !queue_.empty() || done_; });
    if (queue_.empty()) {
      if (failed_) error = error_;
      return failed_ ? -1 : 0;
    }
    out.swap(queue_.front());
    queue_.pop_front();
    cv_.notify_all();
    return qint64(out.size());
  }

 private:
  void run() {
    for (;;) {
      std::string piece(size_t(chunk_), '\0');
      const qint64 got = dev_.read(piece.data(), chunk_);
      std::unique_lock<std::mutex> lock(m_);
      if (got <= 0) {
        done_ = true;
        failed_ = got < 0;
        if (failed_) error_ = dev_.errorString();
        cv_.notify_all();
        return;
      }
      piece.resize(size_t(got));
      cv_.wait(lock, [&] { return queue_.size() < 3 || stop_; });
      if (stop_) return;
      queue_.push_back(std::move(piece));
      cv_.notify_all();
    }
  }
  QIODevice& dev_;
  const qint64 chunk_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::string> queue_;
  bool done_ = false, failed_ = false, stop_ = false;
  QString error_;
  std::thread thread_;  // last: it starts once the rest is there
};

bool allAscii(const char* p, size_t n) {
  // Eight bytes at a time: a high bit anywhere is a byte that is not ASCII.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}
}  // namespace

void* pagesAllocate(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void pagesFree(void* p, size_t bytes) {
  if (p) munmap(p, bytes);
}

QByteArrayView Record::bytes(int column) const {
  if (column < 0 || column >= size()) return {};
  const Span& s = (*spans_)[size_t(column)];
  return QByteArrayView(base_ + s.begin, qsizetype(s.size));
}

bool Record::ascii(int column) const {
  const QByteArrayView b = bytes(column);
  return allAscii(b.data(), size_t(b.size()));
}

QString Record::value(int column) const {
  const QByteArrayView b = bytes(column);
  if (b.isEmpty()) return QString();
  if (cp932_) return cp932_->decode(b);
  return QString::fromUtf8(b);
}

CsvParser::CsvParser(Header& header, std::function<bool(const Record&)> onRecord, QString& error, bool cp932)
    : header_(header),
      onRecord_(std::move(onRecord)),
      error_(error),
      cp932_(cp932),
      decoder_(cp932 ? QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless)
                     : QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)) {
  header_ = Header();
}

size_t CsvParser::charLength(const char* p, const char* end) const {
  const unsigned char c = static_cast<unsigned char>(*p);
  size_t len = 1;
  if (c >= 0x80) {
    if (cp932_)
      len = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
    else
      len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  }
  return std::min(len, size_t(end - p));
}

bool CsvParser::isIdeographicSpace(const char* p, size_t len) const {
  if (cp932_) return len == 2 && p[0] == '\x81' && p[1] == '\x40';
  return len == 3 && p[0] == '\xE3' && p[1] == '\x80' && p[2] == '\x80';
}

bool CsvParser::endField() {
  Record::Span s{fieldBegin_, 0};
  if (quoted_)
    s.size = buf_.size() - fieldBegin_;
  else if (firstSolid_ != npos)
    s = {firstSolid_, solidEnd_ - firstSolid_};
  spans_.push_back(s);
  fieldBegin_ = buf_.size();
  firstSolid_ = npos;
  solidEnd_ = 0;
  quoted_ = false;
  return true;
}

bool CsvParser::deliver(const char* base, int line) {
  Record r;
  r.line = line;
  r.base_ = base;
  r.spans_ = &spans_;
  r.cp932_ = cp932_ ? &decoder_ : nullptr;
  if (!haveHeader_) {
    haveHeader_ = true;
    for (int i = 0; i < r.size(); ++i) {
      const QString name = r.value(i).trimmed();
      header_.names << name;
      if (!header_.index.contains(name)) header_.index.insert(name, i);
    }
    return true;
  }
  if (onRecord_(r)) return true;
  if (error_.isEmpty()) error_ = QCoreApplication::translate("gtfs", "%1 行目を読めません").arg(line);
  return false;
}

bool CsvParser::endRecord() {
  endField();
  const bool blank = !anyChar_;
  anyChar_ = false;
  const bool ok = blank || deliver(buf_.data(), recordLine_);
  buf_.clear();
  spans_.clear();
  fieldBegin_ = 0;
  return ok;
}

const char* CsvParser::wholeLines(const char* p, const char* const end, bool& ok) {
  ok = true;
  while (p < end) {
    const char* const lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    if (!lf) return p;
    const char* const stop = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
    spans_.clear();
    bool wide = false, comma = false;
    const char* field = p;
    auto addField = [&](const char* a, const char* b) {
      // Blanks around a bare field go: spaces, tabs and (in valid UTF-8) ideographic spaces.
      for (;;) {
        while (a < b && (*a == ' ' || *a == '\t')) ++a;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
        if (!wide) break;
        if (b - a >= 3 && std::memcmp(a, "\xE3\x80\x80", 3) == 0) a += 3;
        else if (b - a >= 3 && std::memcmp(b - 3, "\xE3\x80\x80", 3) == 0) b -= 3;
        else break;
      }
      spans_.push_back({size_t(a - p), size_t(b - a)});
    };
    for (const char* q = p; q < stop; ++q) {
      const unsigned char c = static_cast<unsigned char>(*q);
      if (!kLineStops.at[c]) continue;
      if (c == ',') {
        addField(field, q);
        field = q + 1;
        comma = true;
      } else if (c >= 0x80 && !cp932_) {
        wide = true;
      } else {
        spans_.clear();
        return p;  // a quote, a CR of its own, a code page 932 character: the state machine's
      }
    }
    // Where the characters are valid UTF-8, no byte of one is a separator or a blank, so bytes
    // can be split and trimmed as they come.
    if (wide && !QByteArrayView(p, stop - p).isValidUtf8()) {
      spans_.clear();
      return p;
    }
    addField(field, stop);
    // A line without a separator and with nothing but blanks is a blank line.
    if ((comma || spans_.front().size > 0) && !deliver(p, line_)) {
      ok = false;
      return p;
    }
    spans_.clear();
    ++line_;
    p = lf + 1;
  }
  return p;
}

bool CsvParser::feed(const char* data, size_t size) {
  const char* p = data;
  const char* const end = data + size;
  const char* machine = p;  // the state machine reads up to here (the line that was left to it)
  while (p < end) {
    if (p >= machine && state_ == State::Field && !anyChar_ && buf_.empty() && spans_.empty() && !skipLf_ &&
        !quotedCr_) {
      bool ok = true;
      p = wholeLines(p, end, ok);
      if (!ok) return false;
      if (p == end) break;
      // Stopped at a line it leaves to the state machine: that line (or the rest of the piece
      // when no LF ends it) goes through the state machine, so each byte is looked at twice at most.
      const void* lf = std::memchr(p, '\n', size_t(end - p));
      machine = lf ? static_cast<const char*>(lf) + 1 : end;
    }
    const char c = *p;
    if (quotedCr_) {  // a CR inside quotes ends a line of its own unless a LF follows
      quotedCr_ = false;
      if (c != '\n') ++line_;
    }
    if (skipLf_) {
      skipLf_ = false;
      if (c == '\n') {
        ++p;
        continue;
      }
    }
    switch (state_) {
      case State::Field: {
        if (!anyChar_) recordLine_ = line_;
        if (c == '"' && firstSolid_ == npos && !quoted_) {
          // A quoted field: up to the closing quote, "" standing for one quote, line ends kept.
          quoted_ = anyChar_ = true;
          buf_.resize(fieldBegin_);
          openLine_ = line_;
          state_ = State::Quoted;
          ++p;
        } else if (c == ',') {
          anyChar_ = true;
          endField();
          ++p;
        } else if (c == '\r' || c == '\n') {
          if (!endRecord()) return false;
          ++line_;
          skipLf_ = c == '\r';
          ++p;
        } else if (c == ' ' || c == '\t') {
          buf_.push_back(c);
          ++p;
        } else if (static_cast<unsigned char>(c) < 0x80) {
          // A run of plain ASCII up to the next byte that means something, taken at once.
          const char* q = p + 1;
          while (q < end && !kRunStops.at[static_cast<unsigned char>(*q)]) ++q;
          anyChar_ = true;
          if (firstSolid_ == npos) firstSolid_ = buf_.size();
          buf_.append(p, size_t(q - p));
          solidEnd_ = buf_.size();
          p = q;
        } else {
          const size_t len = charLength(p, end);
          const bool blank = isIdeographicSpace(p, len);
          if (!blank) {
            anyChar_ = true;
            if (firstSolid_ == npos) firstSolid_ = buf_.size();
          }
          buf_.append(p, len);
          if (!blank) solidEnd_ = buf_.size();
          p += len;
        }
        break;
      }
      case State::Quoted:
        if (c == '"') {
          state_ = State::QuoteSeen;
        } else {
          if (c == '\n') ++line_;
          if (c == '\r') quotedCr_ = true;
          buf_.push_back(c);
        }
        ++p;
        break;
      case State::QuoteSeen:
        if (c == '"') {  // a doubled quote
          buf_.push_back('"');
          state_ = State::Quoted;
          ++p;
        } else {
          state_ = State::AfterQuote;
        }
        break;
      case State::AfterQuote:
        // Anything between the closing quote and the separator is kept but blanks, as a lenient
        // reader would.
        if (c == ',' || c == '\r' || c == '\n') {
          state_ = State::Field;
        } else {
          const size_t len = charLength(p, end);
          if (c != ' ' && c != '\t' && !isIdeographicSpace(p, len)) buf_.append(p, len);
          p += len;
        }
        break;
    }
  }
  return true;
}

bool CsvParser::finish() {
  if (quotedCr_) ++line_;
  quotedCr_ = false;
  if (state_ == State::Quoted) {
    error_ = QCoreApplication::translate("gtfs", "%1 行目の引用符 (\") が閉じていません").arg(openLine_);
    return false;
  }
  state_ = State::Field;
  if (anyChar_ || !buf_.empty() || !spans_.empty()) return endRecord();
  return true;
}

bool readCsv(const QByteArray& bytes, Header& header, const std::function<bool(const Record&)>& onRecord,
             QString& error) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
  CsvParser parser(header, onRecord, error, false);
  return parser.feed(view.data(), size_t(view.size())) && parser.finish();
}

namespace {
// Where a reading's checked pieces go: made for each reading (UTF-8, then maybe code page 932)
// once onStart has run, and gone before the next begins.
class PieceSink {
 public:
  virtual ~PieceSink() = default;
  // The next piece (it ends after a byte below 0x40, the last one where the file ends); false
  // with the error set when the records cannot be read.
  virtual bool piece(std::string_view bytes, bool atEnd) = 0;
};

class ParserSink : public PieceSink {
 public:
  ParserSink(Header& header, const std::function<bool(const Record&)>& onRecord, QString& error, bool cp932)
      : parser_(header, onRecord, error, cp932) {}
  bool piece(std::string_view bytes, bool atEnd) override {
    return parser_.feed(bytes.data(), bytes.size()) && (!atEnd || parser_.finish());
  }

 private:
  CsvParser parser_;
};

// The records of a large file read on worker threads, a stretch of whole lines each, and folded
// on the reading thread in the file's order. A stretch goes to a worker only where it starts a
// record and holds no quote (so every LF in it ends a record); the header, lines with quotes
// and what follows an open quote are read here by one parser that goes on over them, after every
// stretch before them is folded. Whichever way, each record is read by the same state machine.
class ParallelSink : public PieceSink {
 public:
  ParallelSink(Header& header, const MakeBatch& makeBatch, QString& error, bool cp932, int workers)
      : makeBatch_(makeBatch),
        error_(error),
        cp932_(cp932),
        parser_(header, [this](const Record& r) { return add(r); }, error, cp932) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }
  ~ParallelSink() override {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    todoCv_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  bool piece(std::string_view bytes, bool atEnd) override {
    pending_.append(bytes);
    // Up to the last LF; all of it where the file ends, or where no LF comes for long (a file
    // whose lines end in CR alone), which the parser here then reads as it comes.
    size_t cut = pending_.rfind('\n');
    cut = cut == std::string::npos ? 0 : cut + 1;
    const bool noLf = cut == 0 && pending_.size() > kNoLfLimit;
    if (atEnd || noLf) cut = pending_.size();
    if (cut == 0 && !atEnd) return true;
    const std::string_view all(pending_.data(), cut);
    constexpr size_t npos = std::string_view::npos;
    // After the LF that ends the line holding position at (the end without one).
    auto lineEnd = [&](size_t at) {
      const size_t lf = all.find('\n', at);
      return lf == npos ? cut : lf + 1;
    };
    bool ok = true;
    for (size_t from = 0; ok && from < cut;) {
      const bool ready = parser_.headerRead() && parser_.atRecordStart() && !noLf;
      const size_t quote = ready ? all.find('"', from) : from;
      if (ready) {
        // The whole lines before the line of the next quote go to the workers.
        size_t to = cut;
        if (quote != npos) {
          const size_t lf = all.rfind('\n', quote);
          to = lf == npos || lf < from ? from : lf + 1;
        }
        if (to > from) {
          ok = toWorkers(all.substr(from, to - from));
          from = to;
          continue;
        }
      }
      // Read here: the header, and a line with a quote (or inside an open one) together with the
      // lines after it up to the last quote that follows within a short gap.
      size_t to = lineEnd(quote);
      for (size_t next; (next = all.find('"', to)) != npos && next - to < kQuoteGap;) to = lineEnd(next);
      ok = here(all.substr(from, to - from), false);
      from = to;
    }
    if (ok && atEnd) ok = here({}, true);
    pending_.erase(0, cut);
    return ok;
  }

 private:
  static constexpr size_t kNoLfLimit = 4u << 20;
  static constexpr size_t kStretch = 256u << 10;
  static constexpr size_t kQuoteGap = 64u << 10;
  struct Job {
    PageString bytes;
    std::unique_ptr<Batch> batch;
    int lines = 0;  // the lines the stretch holds
    bool done = false;
  };

  // Whole lines from a record's start, without a quote, handed to the workers in stretches of a
  // few hundred kilobytes (each ending after an LF), so that what they hold at once stays small.
  bool toWorkers(std::string_view lines) {
    bool ok = true;
    for (size_t from = 0; ok && from < lines.size();) {
      size_t to = lines.size();
      if (to - from > 2 * kStretch) {
        const size_t lf = lines.find('\n', from + kStretch);
        to = lf == std::string_view::npos ? lines.size() : lf + 1;
      }
      auto job = std::make_unique<Job>();
      if (!spare_.empty()) {  // the buffer of a stretch folded before
        job->bytes.swap(spare_.back());
        spare_.pop_back();
      }
      job->bytes.assign(lines.data() + from, to - from);
      job->batch = makeBatch_(cp932_, to - from);
      from = to;
      Job* raw = job.get();
      inOrder_.push_back(std::move(job));
      {
        std::lock_guard<std::mutex> lock(m_);
        todo_.push_back(raw);
      }
      todoCv_.notify_one();
      while (ok && inOrder_.size() > threads_.size() * 2) ok = foldFront();
    }
    return ok;
  }

  // A stretch read by the parser here, once every stretch before it is folded.
  bool here(std::string_view stretch, bool atEnd) {
    while (!inOrder_.empty())
      if (!foldFront()) return false;
    if (parser_.atRecordStart()) parser_.setLine(nextLine_);
    hereSize_ = stretch.size();
    bool ok = parser_.feed(stretch.data(), stretch.size()) && (!atEnd || parser_.finish());
    if (ok && batch_) ok = batch_->fold(0, error_);
    batch_.reset();
    nextLine_ = parser_.line();
    return ok;
  }
  bool add(const Record& r) {
    if (!batch_) batch_ = makeBatch_(cp932_, hereSize_);  // once the header is read: the batch needs it
    batch_->add(r);
    return true;
  }

  bool foldFront() {
    Job& job = *inOrder_.front();
    {
      std::unique_lock<std::mutex> lock(m_);
      doneCv_.wait(lock, [&] { return job.done; });
    }
    const bool ok = job.batch->fold(nextLine_ - 1, error_);
    nextLine_ += job.lines;
    job.bytes.clear();
    spare_.push_back(std::move(job.bytes));
    inOrder_.pop_front();
    return ok;
  }

  void work() {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(m_);
        todoCv_.wait(lock, [&] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        job = todo_.front();
        todo_.pop_front();
      }
      Header header;
      QString error;
      CsvParser parser(
          header,
          [job](const Record& r) {
            job->batch->add(r);
            return true;
          },
          error, cp932_);
      parser.headerDone();
      // No quote in the stretch: nothing can fail.
      parser.feed(job->bytes.data(), job->bytes.size());
      parser.finish();
      {
        std::lock_guard<std::mutex> lock(m_);
        job->lines = parser.line() - 1;
        job->done = true;
      }
      doneCv_.notify_all();
    }
  }

  const MakeBatch& makeBatch_;
  QString& error_;
  const bool cp932_;
  CsvParser parser_;  // the header and the stretches read here
  std::unique_ptr<Batch> batch_;  // the batch of the stretch read here
  size_t hereSize_ = 0;           // and its size
  int nextLine_ = 1;              // the line the next stretch starts on
  std::string pending_;           // read, not yet handed on
  std::deque<std::unique_ptr<Job>> inOrder_;  // handed to the workers, not yet folded
  std::vector<PageString> spare_;             // buffers of stretches folded, for the next

  std::mutex m_;
  std::condition_variable todoCv_, doneCv_;
  std::deque<Job*> todo_;
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: they start once the rest is there
};

bool readPieces(const std::function<std::unique_ptr<QIODevice>(QString& error)>& reopen, qint64 maxBytes,
                const std::function<void()>& onStart,
                const std::function<std::unique_ptr<PieceSink>(bool cp932)>& makeSink, bool& cp932,
                QString& error) {
  constexpr qint64 kChunk = 1 << 20;
  cp932 = false;
  for (const bool asCp932 : {false, true}) {
    std::unique_ptr<QIODevice> dev = reopen(error);
    if (!dev) return false;
    onStart();
    std::unique_ptr<PieceSink> sink = makeSink(asCp932);
    // Older feeds from Japanese publishers come in code page 932. A decoder of this reading's
    // own: feeds are read on a worker thread.
    QStringDecoder check = asCp932 ? QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless)
                                   : QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (!check.isValid()) break;
    std::string carry;
    // Small files (most of a feed's) need no megabyte to be read in.
    const qint64 chunkSize = dev->isSequential() ? kChunk : std::clamp<qint64>(dev->size() + 1, 4096, kChunk);
    std::string chunk;
    std::unique_ptr<ReadAhead> ahead = dev->isSequential() ? std::make_unique<ReadAhead>(*dev, kChunk) : nullptr;
    qint64 total = 0;
    bool first = true, notUtf8 = false;
    for (;;) {
      QString why;
      qint64 got = 0;
      if (ahead) {
        got = ahead->next(chunk, why);
        if (got > 0 && carry.empty()) carry.swap(chunk);
        else if (got > 0) carry.append(chunk);
      } else {
        // Straight behind what the last piece left over: no copy.
        const size_t kept = carry.size();
        carry.resize(kept + size_t(chunkSize));
        got = dev->read(carry.data() + kept, chunkSize);
        carry.resize(kept + size_t(std::max<qint64>(got, 0)));
      }
      if (got < 0) {
        error = QCoreApplication::translate("gtfs", "読めません: %1").arg(ahead ? why : dev->errorString());
        return false;
      }
      total += got;
      if (total > maxBytes) {
        error = QCoreApplication::translate("gtfs", "大きすぎます (%1 バイトまで)").arg(maxBytes);
        return false;
      }
      const bool atEnd = got == 0;
      // A piece ends after a byte below 0x40: no such byte is part of a multi-byte character in
      // either code, so each piece is checked and parsed on its own.
      size_t cut = carry.size();
      if (!atEnd)
        while (cut > 0 && static_cast<unsigned char>(carry[cut - 1]) >= 0x40) --cut;
      if (cut > 0 || atEnd) {
        std::string_view piece(carry.data(), cut);
        if (first) {
          if (piece.size() >= 3 && piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);
          first = false;
        }
        if (!allAscii(piece.data(), piece.size())) {
          if (!asCp932) {
            if (!QByteArrayView(piece.data(), qsizetype(piece.size())).isValidUtf8()) {
              notUtf8 = true;
              break;
            }
          } else {
            const QString text = check.decode(QByteArrayView(piece.data(), qsizetype(piece.size())));
            if (check.hasError() || text.contains(QChar(QChar::ReplacementCharacter))) break;
          }
        }
        if (!sink->piece(piece, atEnd)) return false;
        carry.erase(0, cut);
      }
      if (atEnd) {
        cp932 = asCp932;
        return true;
      }
    }
    if (!notUtf8) break;  // not code page 932 either
  }
  error = QCoreApplication::translate("gtfs", "UTF-8 ではありません（Shift_JIS の可能性があります）");
  return false;
}
}  // namespace

bool readFeedCsv(const std::function<std::unique_ptr<QIODevice>(QString& error)>& reopen, qint64 maxBytes,
                 Header& header, const std::function<void()>& onStart,
                 const std::function<bool(const Record&)>& onRecord, bool& cp932, QString& error) {
  return readPieces(
      reopen, maxBytes, onStart,
      [&](bool asCp932) { return std::make_unique<ParserSink>(header, onRecord, error, asCp932); }, cp932, error);
}

bool readFeedCsvInParallel(const std::function<std::unique_ptr<QIODevice>(QString& error)>& reopen,
                           qint64 maxBytes, Header& header, const std::function<void()>& onStart,
                           const MakeBatch& makeBatch, bool& cp932, QString& error) {
  const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  return readPieces(
      reopen, maxBytes, onStart,
      [&](bool asCp932) { return std::make_unique<ParallelSink>(header, makeBatch, error, asCp932, workers); },
      cp932, error);
}
}  // namespace gtfs
