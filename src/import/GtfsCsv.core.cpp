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

QByteArrayView Record::bytes(int column) const {
  if (column < 0 || column >= size()) return {};
  const Span& s = (*spans_)[size_t(column)];
  return QByteArrayView(buf_->data() + s.begin, qsizetype(s.size));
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

bool CsvParser::endRecord() {
  endField();
  const bool blank = !anyChar_;
  anyChar_ = false;
  bool ok = true;
  if (!blank) {
    Record r;
    r.line = recordLine_;
    r.buf_ = &buf_;
    r.spans_ = &spans_;
    r.cp932_ = cp932_ ? &decoder_ : nullptr;
    if (!haveHeader_) {
      haveHeader_ = true;
      for (int i = 0; i < r.size(); ++i) {
        const QString name = r.value(i).trimmed();
        header_.names << name;
        if (!header_.index.contains(name)) header_.index.insert(name, i);
      }
    } else {
      ok = onRecord_(r);
      if (!ok && error_.isEmpty()) error_ = QCoreApplication::translate("gtfs", "%1 行目を読めません").arg(recordLine_);
    }
  }
  buf_.clear();
  spans_.clear();
  fieldBegin_ = 0;
  return ok;
}

bool CsvParser::feed(const char* data, size_t size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end) {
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

bool readFeedCsv(const std::function<std::unique_ptr<QIODevice>(QString& error)>& reopen, qint64 maxBytes,
                 Header& header, const std::function<void()>& onStart,
                 const std::function<bool(const Record&)>& onRecord, bool& cp932, QString& error) {
  constexpr qint64 kChunk = 1 << 20;
  cp932 = false;
  for (const bool asCp932 : {false, true}) {
    std::unique_ptr<QIODevice> dev = reopen(error);
    if (!dev) return false;
    onStart();
    CsvParser parser(header, onRecord, error, asCp932);
    // Older feeds from Japanese publishers come in code page 932. A decoder of this reading's
    // own: feeds are read on a worker thread.
    QStringDecoder check = asCp932 ? QStringDecoder("Shift_JIS", QStringDecoder::Flag::Stateless)
                                   : QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (!check.isValid()) break;
    std::string carry;
    // Small files (most of a feed's) need no megabyte to be read in.
    const qint64 chunkSize = dev->isSequential() ? kChunk : std::clamp<qint64>(dev->size() + 1, 4096, kChunk);
    std::string chunk(size_t(chunkSize), '\0');
    std::unique_ptr<ReadAhead> ahead = dev->isSequential() ? std::make_unique<ReadAhead>(*dev, kChunk) : nullptr;
    qint64 total = 0;
    bool first = true, notUtf8 = false;
    for (;;) {
      QString why;
      const qint64 got = ahead ? ahead->next(chunk, why) : dev->read(chunk.data(), chunkSize);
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
      carry.append(chunk.data(), size_t(got));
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
        if (!parser.feed(piece.data(), piece.size())) return false;
        carry.erase(0, cut);
      }
      if (atEnd) {
        if (!parser.finish()) return false;
        cp932 = asCp932;
        return true;
      }
    }
    if (!notUtf8) break;  // not code page 932 either
  }
  error = QCoreApplication::translate("gtfs", "UTF-8 ではありません（Shift_JIS の可能性があります）");
  return false;
}
}  // namespace gtfs
