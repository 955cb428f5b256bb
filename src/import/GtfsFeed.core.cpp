// Reading a feed into the import's model; translations and stop patterns.
#include "import/GtfsFeed.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "import/GtfsCsv.h"

namespace gtfs {
namespace {
class FolderFiles : public FeedFiles {
 public:
  explicit FolderFiles(QString dir) : dir_(std::move(dir)) {}
  std::unique_ptr<QIODevice> open(const QString& name, QString& error) override {
    const QString path = QDir(dir_).filePath(name);
    QFileInfo info(path);
    if (!info.exists()) return nullptr;
    if (!info.isFile()) {
      error = QCoreApplication::translate("gtfs", "%1 はファイルではありません").arg(name);
      return nullptr;
    }
    if (info.size() > kMaxFileBytes) {
      error = QCoreApplication::translate("gtfs", "%1 が大きすぎます (%2 バイト)").arg(name).arg(info.size());
      return nullptr;
    }
    auto f = std::make_unique<QFile>(path);
    if (!f->open(QIODevice::ReadOnly)) {
      error = QCoreApplication::translate("gtfs", "%1 を開けません: %2").arg(name, f->errorString());
      return nullptr;
    }
    return f;
  }
  QString describe() const override { return dir_; }

 private:
  QString dir_;
};

class MemoryFiles : public FeedFiles {
 public:
  explicit MemoryFiles(QMap<QString, QByteArray> files) : files_(std::move(files)) {}
  std::unique_ptr<QIODevice> open(const QString& name, QString&) override {
    auto it = files_.constFind(name);
    if (it == files_.constEnd()) return nullptr;
    auto b = std::make_unique<QBuffer>();
    b->setData(*it);  // shares the bytes
    b->open(QIODevice::ReadOnly);
    return b;
  }
  QString describe() const override { return QStringLiteral("(memory)"); }

 private:
  QMap<QString, QByteArray> files_;
};

// Byte strings to their numbers in the order first seen: the ids of stop_times.txt, looked up once a
// row, so an open-addressed table of its own, its keys one after another in one string.
class ByteIntern {
 public:
  // The number of key, and whether it is new.
  std::pair<int, bool> add(std::string_view key) { return add(key, hash(key)); }
  // The same with the key's hash() taken already (on another thread).
  std::pair<int, bool> add(std::string_view key, uint64_t h) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = size_t(h) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const int at = slots_[i];
      if (at < 0) {
        slots_[i] = int(count_);
        starts_.push_back(keys_.size());
        hashes_.push_back(h);
        keys_.append(key);
        return {int(count_++), true};
      }
      if (hashes_[size_t(at)] == h && this->key(size_t(at)) == key) return {at, false};
    }
  }
  size_t size() const { return count_; }
  // The number of key; -1 when it has none.
  int find(std::string_view key) const { return find(key, hash(key)); }
  int find(std::string_view key, uint64_t h) const {
    if (slots_.empty()) return -1;
    for (size_t i = size_t(h) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const int at = slots_[i];
      if (at < 0) return -1;
      if (hashes_[size_t(at)] == h && this->key(size_t(at)) == key) return at;
    }
  }
  void clear() { *this = ByteIntern(); }
  static uint64_t hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
  }

 private:
  std::string_view key(size_t i) const {
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : keys_.size();
    return std::string_view(keys_).substr(starts_[i], end - starts_[i]);
  }
  void grow() {
    std::vector<int> table(std::max<size_t>(64, slots_.size() * 2), -1);
    for (size_t k = 0; k < count_; ++k)
      for (size_t i = size_t(hashes_[k]) & (table.size() - 1);; i = (i + 1) & (table.size() - 1))
        if (table[i] < 0) {
          table[i] = int(k);
          break;
        }
    slots_.swap(table);
  }
  std::vector<int> slots_;
  std::vector<size_t> starts_;
  std::vector<uint64_t> hashes_;
  std::string keys_;
  size_t count_ = 0;
};

int toInt(const QString& s, int fallback) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

// Digits only, at most nine of them (so no overflow): their value; -1 for anything else, which
// the callers then read as text.
int plainDigits(QByteArrayView b) {
  if (b.isEmpty() || b.size() > 9) return -1;
  int v = 0;
  for (char c : b) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A number field of a large file: the common all-digit form read off its bytes, anything else
// (signs, blanks, too long) as text.
int intField(const Record& r, int column, bool& ok) {
  const int quick = plainDigits(r.bytes(column));
  if (quick >= 0) {
    ok = true;
    return quick;
  }
  return r.value(column).trimmed().toInt(&ok);
}

// A number field of many records (coordinates, distances): the plain decimal form ("35.681236",
// "-0.5", "12") read off its bytes, correctly rounded as Qt rounds it; anything else as Qt
// reads the text.
double doubleField(const Record& r, int column, bool& ok) {
  const QByteArrayView b = r.bytes(column);
  qsizetype i = b.startsWith('-') ? 1 : 0;
  const qsizetype intStart = i;
  while (i < b.size() && unsigned(b[i] - '0') <= 9) ++i;
  bool plain = i > intStart && b.size() <= 40;
  if (plain && i < b.size()) {
    const qsizetype fracStart = ++i;
    plain = b[fracStart - 1] == '.';
    while (i < b.size() && unsigned(b[i] - '0') <= 9) ++i;
    plain = plain && i > fracStart && i == b.size();
  }
  if (plain) {
    double v = 0;
    const auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), v);
    ok = ec == std::errc() && end == b.data() + b.size();
    if (ok) return v;
  }
  return r.value(column).trimmed().toDouble(&ok);
}

// A time field: "H:MM:SS" of digits read off the bytes, anything else by parseTime.
int timeField(const Record& r, int column) {
  const QByteArrayView b = r.bytes(column);
  if (b.isEmpty()) return -1;
  // The form nearly every row has, "HH:MM:SS" or "H:MM:SS", without a look-up.
  if (b.size() == 8 || b.size() == 7) {
    const char* t = b.data() + (b.size() - 7);  // the "H:MM:SS" after a first hour digit
    auto digit = [](char c) { return unsigned(c - '0') <= 9; };
    const bool twoDigitHour = b.size() == 8;
    if ((!twoDigitHour || digit(b[0])) && digit(t[0]) && t[1] == ':' && digit(t[2]) && digit(t[3]) &&
        t[4] == ':' && digit(t[5]) && digit(t[6])) {
      const int h = (twoDigitHour ? (b[0] - '0') * 10 : 0) + (t[0] - '0');
      const int m = (t[2] - '0') * 10 + (t[3] - '0'), s = (t[5] - '0') * 10 + (t[6] - '0');
      return m > 59 || s > 59 ? -1 : h * 3600 + m * 60 + s;
    }
  }
  const qsizetype c1 = b.indexOf(':');
  const qsizetype c2 = c1 < 0 ? -1 : b.sliced(c1 + 1).indexOf(':');
  if (c1 > 0 && c2 > 0) {
    const int h = plainDigits(b.first(c1)), m = plainDigits(b.sliced(c1 + 1, c2)),
              s = plainDigits(b.sliced(c1 + 2 + c2));
    if (h >= 0 && m >= 0 && s >= 0) return h > 99 || m > 59 || s > 59 ? -1 : h * 3600 + m * 60 + s;
  }
  return parseTime(r.value(column));
}

// Reads one file record by record. required: a missing file is an error. onStart runs before the
// file's first record, and again when a reading begun as UTF-8 starts over as code page 932 (it
// undoes what the first one added). cp932Files gets the name when the file is read as code page 932.
bool readFeedFile(FeedFiles& files, const QString& name, bool required, QStringList& errors,
                  const std::function<void()>& onStart, const std::function<void(const Header&)>& onHeader,
                  const std::function<void(const Record&)>& onRecord, QStringList* cp932Files,
                  const MakeBatch& makeBatch = nullptr) {
  QString error;
  bool absent = false;
  auto reopen = [&](QString& why) {
    std::unique_ptr<QIODevice> dev = files.open(name, why);
    if (!dev && why.isEmpty()) absent = true;
    return dev;
  };
  Header header;
  bool first = true;
  bool cp932 = false;
  auto start = [&] {
    first = true;
    onStart();
  };
  const bool ok =
      makeBatch ? readFeedCsvInParallel(
                      reopen, kMaxFileBytes, header, start,
                      [&](bool asCp932, size_t bytes) {
                        if (first) {
                          onHeader(header);
                          first = false;
                        }
                        return makeBatch(asCp932, bytes);
                      },
                      cp932, error)
                : readFeedCsv(
                      reopen, kMaxFileBytes, header, start,
                      [&](const Record& r) {
                        if (first) {
                          onHeader(header);
                          first = false;
                        }
                        onRecord(r);
                        return true;
                      },
                      cp932, error);
  if (absent) {
    if (required) errors << QCoreApplication::translate("gtfs", "%1 がありません").arg(name);
    return !required;
  }
  if (ok && first) onHeader(header);
  if (!ok) {
    // The device's own errors name the file already.
    errors << (error.contains(name) ? error : QStringLiteral("%1: %2").arg(name, error));
    return false;
  }
  if (cp932 && cp932Files) *cp932Files << name;
  return true;
}

// stop_times.txt, by far the largest file, its rows read on worker threads (Batch::add): there each
// row becomes a StopTime, its stop id and headsign numbered among the batch's own, and where its
// trip_id changes is noted. On the reading thread the batches are then folded in the file's order
// (Batch::fold): each stop id and headsign numbered as first seen in the feed and kept once, and
// each run of a trip's rows (feeds write a trip's rows together) moved onto that trip's vector.
class TimesReader {
 public:
  explicit TimesReader(Feed& feed) : feed_(feed) {
    for (int i = 0; i < feed.trips.size(); ++i) {
      const QByteArray id = feed.trips[i].id.toUtf8();
      if (tripByBytes_.add(std::string_view(id.constData(), size_t(id.size()))).second) tripOf_.push_back(i);
    }
    reset();
  }
  void reset() {
    known_.reset();
    knownSize_ = 0;
    feed_.stopTimes.assign(size_t(feed_.trips.size()), {});
    feed_.stopIds.clear();
    feed_.headsigns.clear();
    stopByBytes_.clear();
    headByBytes_.clear();
    lastTrip_.clear();
    lastIndex_ = -1;
  }
  void setColumns(const Header& h) {
    c_.trip = h.column(QStringLiteral("trip_id"));
    c_.seq = h.column(QStringLiteral("stop_sequence"));
    c_.stop = h.column(QStringLiteral("stop_id"));
    c_.arr = h.column(QStringLiteral("arrival_time"));
    c_.dep = h.column(QStringLiteral("departure_time"));
    c_.head = h.column(QStringLiteral("stop_headsign"));
    c_.pick = h.column(QStringLiteral("pickup_type"));
    c_.drop = h.column(QStringLiteral("drop_off_type"));
    c_.dist = h.column(QStringLiteral("shape_dist_traveled"));
  }
  std::unique_ptr<Batch> batch(bool cp932, size_t bytes) {
    // The stop ids numbered so far, for the workers to find theirs in (numbers never change once
    // given): a copy now and then, read by them while this one goes on growing.
    if (stopByBytes_.size() != knownSize_ && ++sinceKnown_ >= 4) {
      known_ = std::make_shared<const ByteIntern>(stopByBytes_);
      knownSize_ = stopByBytes_.size();
      sinceKnown_ = 0;
    }
    return std::make_unique<TimesBatch>(*this, cp932, bytes);
  }
  // After the file: every trip's rows in stop_sequence order.
  void finish() {
    if (feed_.stopTimes.size() != size_t(feed_.trips.size())) feed_.stopTimes.assign(size_t(feed_.trips.size()), {});
    for (std::vector<StopTime>& times : feed_.stopTimes) {
      times.shrink_to_fit();
      auto bySequence = [](const StopTime& a, const StopTime& b) { return a.sequence < b.sequence; };
      // Feeds write a trip's rows in order: the sort (and the buffer it takes) only where they are not.
      if (!std::is_sorted(times.begin(), times.end(), bySequence))
        std::stable_sort(times.begin(), times.end(), bySequence);
    }
    stopByBytes_.clear();
    headByBytes_.clear();
    spare_.clear();
    known_.reset();
  }

 private:
  struct Columns {
    int trip = -1, seq = -1, stop = -1, arr = -1, dep = -1, head = -1, pick = -1, drop = -1, dist = -1;
  };
  // A piece of text of a batch: where it lies in the batch's bytes.
  struct Text {
    uint32_t at = 0, size = 0;
  };
  // An id as a batch first met it: its text, and its number in the feed once folded.
  struct LocalId {
    Text text;
    uint64_t hash = 0;
    int number = -1;
  };
  // The ids of one column a batch meets (a few hundred stops), each kept once, by hash.
  struct LocalIds {
    PageVector<LocalId> ids;
    PageVector<int> table;  // open addressing
  };
  // Where a trip_id differs from the last valid row's (or a batch's first valid row).
  struct TripStart {
    uint32_t row = 0;  // in times
    Text text;
    int index = -2;    // its first place in trips; -2 when trips.txt does not have it
  };
  // What a batch fills on its worker: in pages of their own (PageVector), so that no memory stays
  // with the worker threads, and kept for the next batch.
  struct Buffers {
    PageVector<StopTime> times;  // the valid rows; stop and headsign in stops and heads
    PageVector<TripStart> trips;
    PageVector<int> skipped;  // the lines of rows without trip_id or stop_sequence
    PageString bytes;         // the ids, one after another
    LocalIds stops, heads;
  };

  class TimesBatch : public Batch {
   public:
    TimesBatch(TimesReader& reader, bool cp932, size_t bytes)
        : reader_(reader), c_(reader.c_), cp932_(cp932), known_(reader.known_) {
      // The buffers of a batch folded before, with room for rows of 24 bytes and more and ids as
      // long as the stretch (untouched pages take no memory), so they hardly ever grow on the worker.
      if (!reader.spare_.empty()) {
        b_ = std::move(reader.spare_.back());
        reader.spare_.pop_back();
      }
      b_.times.reserve(bytes / 24 + 16);
      b_.trips.reserve(bytes / 256 + 16);
      b_.bytes.reserve(bytes + 16);
      for (LocalIds* l : {&b_.stops, &b_.heads}) {
        if (l->table.empty()) l->table.resize(1024);
        std::fill(l->table.begin(), l->table.end(), -1);
      }
    }
    ~TimesBatch() override {
      b_.times.clear();
      b_.trips.clear();
      b_.skipped.clear();
      b_.bytes.clear();
      b_.stops.ids.clear();
      b_.heads.ids.clear();
      reader_.spare_.push_back(std::move(b_));
    }
    void add(const Record& r) override {
      const QByteArrayView trip = r.bytes(c_.trip);
      bool ok = false;
      StopTime st;
      st.sequence = intField(r, c_.seq, ok);
      if (trip.isEmpty() || !ok) {
        b_.skipped.push_back(r.line);
        return;
      }
      const std::string_view tripKey(trip.data(), size_t(trip.size()));
      if (b_.trips.empty() || view(b_.trips.back().text) != tripKey) {
        // Looked up here: the table of trips does not change while stop_times.txt is read.
        const QByteArray key = r.ascii(c_.trip) ? QByteArray::fromRawData(trip.data(), trip.size())
                                                : r.value(c_.trip).toUtf8();
        const int number = reader_.tripByBytes_.find(std::string_view(key.constData(), size_t(key.size())));
        b_.trips.push_back(TripStart{uint32_t(b_.times.size()), keep(trip),
                                     number < 0 ? -2 : reader_.tripOf_[size_t(number)]});
      }
      st.stop = local(b_.stops, r.bytes(c_.stop), known_.get());
      const QByteArrayView head = r.bytes(c_.head);
      if (!head.isEmpty()) st.headsign = local(b_.heads, head, nullptr);
      st.arrival = timeField(r, c_.arr);
      st.departure = timeField(r, c_.dep);
      auto flag = [&](int column) {
        const int v = plainDigits(r.bytes(column));
        const int f = v >= 0 ? v : toInt(r.value(column), 0);
        return qint8(f == 1 ? 1 : f == 0 ? 0 : 2);
      };
      st.pickup = flag(c_.pick);
      st.dropOff = flag(c_.drop);
      if (!r.bytes(c_.dist).isEmpty()) {
        bool distOk = false;
        const double dist = doubleField(r, c_.dist, distOk);
        if (distOk && dist >= 0 && std::isfinite(dist)) st.shapeDist = dist;
      }
      b_.times.push_back(st);
    }
    bool fold(int lineOffset, QString&) override {
      TimesReader& t = reader_;
      // Rows left out change nothing else: their warnings, in order.
      for (int line : b_.skipped) {
        if (t.feed_.warnings.size() >= 100) break;
        t.feed_.warnings << QCoreApplication::translate("gtfs", "stop_times.txt %1 行目: trip_id か stop_sequence がないため読み飛ばしました")
                                .arg(line + lineOffset);
      }
      for (size_t k = 0; k < b_.trips.size(); ++k) {
        const TripStart& start = b_.trips[k];
        const std::string_view trip = view(start.text);
        if (t.lastIndex_ < 0 || trip != t.lastTrip_) {
          t.lastTrip_.assign(trip);
          t.lastIndex_ = start.index;
        }
        if (t.lastIndex_ < 0) continue;  // a trip trips.txt does not have: nothing can use it
        StopTime* const first = b_.times.data() + start.row;
        StopTime* const last = b_.times.data() + (k + 1 < b_.trips.size() ? b_.trips[k + 1].row : b_.times.size());
        for (StopTime* st = first; st != last; ++st) {
          st->stop = number(b_.stops, st->stop, t.stopByBytes_, t.feed_.stopIds);
          if (st->headsign >= 0) st->headsign = number(b_.heads, st->headsign, t.headByBytes_, t.feed_.headsigns);
        }
        // Onto the trip's rows (its first run gives a vector of just its size).
        std::vector<StopTime>& times = t.feed_.stopTimes[size_t(t.lastIndex_)];
        times.insert(times.end(), first, last);
      }
      return true;
    }

   private:
    std::string_view view(const Text& x) const { return std::string_view(b_.bytes.data() + x.at, x.size); }
    Text keep(QByteArrayView b) {
      const Text x{uint32_t(b_.bytes.size()), uint32_t(b.size())};
      b_.bytes.append(b.data(), size_t(b.size()));
      return x;
    }
    // The id's number among the batch's; its number in the feed too where known has it already.
    int local(LocalIds& l, QByteArrayView b, const ByteIntern* known) {
      const std::string_view key(b.data(), size_t(b.size()));
      const uint64_t h = ByteIntern::hash(key);
      const size_t mask = l.table.size() - 1;
      size_t i = size_t(h) & mask;
      for (;; i = (i + 1) & mask) {
        const int at = l.table[i];
        if (at < 0) break;
        if (l.ids[size_t(at)].hash == h && view(l.ids[size_t(at)].text) == key) return at;
      }
      l.ids.push_back(LocalId{keep(b), h, known ? known->find(key, h) : -1});
      l.table[i] = int(l.ids.size() - 1);
      if (l.ids.size() * 2 > l.table.size()) {  // grow: every id again into a table twice the size
        l.table.assign(l.table.size() * 2, -1);
        for (size_t k = 0; k < l.ids.size(); ++k)
          for (size_t j = size_t(l.ids[k].hash) & (l.table.size() - 1);; j = (j + 1) & (l.table.size() - 1))
            if (l.table[j] < 0) {
              l.table[j] = int(k);
              break;
            }
      }
      return int(l.ids.size() - 1);
    }
    // A batch's id numbered in the feed: looked up by its bytes the first time, decoded once.
    int number(LocalIds& l, int localNumber, ByteIntern& byBytes, QStringList& texts) {
      LocalId& id = l.ids[size_t(localNumber)];
      if (id.number < 0) {
        const auto [n, added] = byBytes.add(view(id.text), id.hash);
        if (added) texts << text(view(id.text));
        id.number = n;
      }
      return id.number;
    }
    // A field's text as Record::value gives it.
    QString text(std::string_view b) {
      if (b.empty()) return QString();
      const QByteArrayView v(b.data(), qsizetype(b.size()));
      if (!cp932_) return QString::fromUtf8(v);
      if (!decoder_) decoder_ = std::make_unique<QStringDecoder>("Shift_JIS", QStringDecoder::Flag::Stateless);
      return decoder_->decode(v);
    }
    TimesReader& reader_;
    const Columns c_;
    const bool cp932_;
    const std::shared_ptr<const ByteIntern> known_;
    Buffers b_;
    std::unique_ptr<QStringDecoder> decoder_;
  };

  Feed& feed_;
  Columns c_;
  ByteIntern tripByBytes_;   // trip ids (UTF-8) in trips.txt order, each once
  std::vector<int> tripOf_;  // and the first place in trips of each
  ByteIntern stopByBytes_, headByBytes_;
  std::string lastTrip_;
  int lastIndex_ = -1;
  std::vector<Buffers> spare_;  // buffers of batches gone, for the next
  std::shared_ptr<const ByteIntern> known_;  // a copy of stopByBytes_ for the workers
  size_t knownSize_ = 0;
  int sinceKnown_ = 0;
};

// The older layout: the text with every contained key replaced, longest keys first at each place.
// covered is false when some of the text found no key (spaces and marks need none).
QString composeByKeys(const QHash<QString, QString>& table, const QString& text, bool& covered, bool& anyHit) {
  covered = true;
  anyHit = false;
  if (table.isEmpty()) {
    covered = false;
    return QString();
  }
  if (auto it = table.constFind(text); it != table.constEnd()) {
    anyHit = true;
    return it.value();
  }
  int longest = 0;
  for (auto it = table.constBegin(); it != table.constEnd(); ++it) longest = std::max(longest, int(it.key().size()));
  QString out;
  bool lastWasKey = false;
  for (int i = 0; i < text.size();) {
    bool hit = false;
    for (int len = std::min(longest, int(text.size()) - i); len > 0; --len) {
      auto it = table.constFind(text.mid(i, len));
      if (it == table.constEnd()) continue;
      const QString& part = it.value();
      // Latin parts are words: a space between two of them.
      if (lastWasKey && !out.isEmpty() && out.back().isLetterOrNumber() && !part.isEmpty() &&
          part.front().isLetterOrNumber() && part.front().unicode() < 0x80 && out.back().unicode() < 0x80)
        out += QLatin1Char(' ');
      out += part;
      i += len;
      hit = anyHit = lastWasKey = true;
      break;
    }
    if (hit) continue;
    const QChar c = text[i];
    if (!(c.isSpace() || c.isPunct() || c.isSymbol())) covered = false;
    out += c;
    lastWasKey = false;
    ++i;
  }
  return out;
}
}  // namespace

std::unique_ptr<FeedFiles> folderFiles(const QString& dir) { return std::make_unique<FolderFiles>(dir); }
std::unique_ptr<FeedFiles> memoryFiles(QMap<QString, QByteArray> files) {
  return std::make_unique<MemoryFiles>(std::move(files));
}

const Route* Feed::route(const QString& idOrNumber) const {
  for (const Route& r : routes)
    if (r.id == idOrNumber) return &r;
  for (const Route& r : routes)
    if (!r.shortName.isEmpty() && r.shortName == idOrNumber) return &r;
  return nullptr;
}

const Trip* Feed::trip(const QString& id) const {
  const auto it = tripIndex.constFind(id);
  return it == tripIndex.constEnd() ? nullptr : &trips[*it];
}

const std::vector<StopTime>& Feed::timesOf(const QString& tripId) const {
  static const std::vector<StopTime> none;
  const auto it = tripIndex.constFind(tripId);
  return it == tripIndex.constEnd() || size_t(*it) >= stopTimes.size() ? none : stopTimes[size_t(*it)];
}

int parseTime(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  if (parts.size() != 3) return -1;
  bool ok1 = false, ok2 = false, ok3 = false;
  const int h = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), s = parts[2].toInt(&ok3);
  if (!ok1 || !ok2 || !ok3 || h < 0 || h > 99 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  return h * 3600 + m * 60 + s;
}

QString fullWidthKana(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size();) {
    const ushort u = text[i].unicode();
    if (u < 0xFF61 || u > 0xFF9F) {
      out += text[i++];
      continue;
    }
    int j = i;
    while (j < text.size() && text[j].unicode() >= 0xFF61 && text[j].unicode() <= 0xFF9F) ++j;
    // Compatibility composition turns a run of half-width kana (with their sound marks) into the
    // full-width letters, and touches nothing else because only the run goes through it.
    out += text.mid(i, j - i).normalized(QString::NormalizationForm_KC);
    i = j;
  }
  return out;
}


bool loadFeed(FeedFiles& files, Feed& feed, QStringList& errors) {
  feed = Feed();
  feed.source = files.describe();
  const int errorsBefore = int(errors.size());
  // reset undoes what a file added when its reading starts over (read as code page 932 after it
  // turned out not to be UTF-8); the warnings it gave go too.
  auto readFile = [&](FeedFiles& from, const QString& name, bool required, QStringList& errs,
                      const std::function<void()>& reset, const std::function<void(const Header&)>& onHeader,
                      const std::function<void(const Record&)>& onRecord, const MakeBatch& makeBatch = nullptr) {
    const qsizetype warningsBefore = feed.warnings.size();
    return readFeedFile(
        from, name, required, errs,
        [&] {
          feed.warnings.resize(warningsBefore);
          reset();
        },
        onHeader, onRecord, &feed.cp932Files, makeBatch);
  };
  // Texts that many records repeat (a trip's route, its headsign) are kept once: the copies share it.
  QSet<QString> shared;
  auto once = [&](const QString& text) {
    if (text.isEmpty()) return text;
    return *shared.insert(text);
  };

  int aId = -1;
  readFile(
      files, QStringLiteral("agency.txt"), false, errors, [&] { feed.agencies.clear(); },
      [&](const Header& h) { aId = h.column(QStringLiteral("agency_id")); },
      [&](const Record& r) {
        if (!feed.agencies.contains(r.value(aId))) feed.agencies << r.value(aId);
      });

  int cId = -1, cShort = -1, cLong = -1, cAgency = -1, cParent = -1, cColor = -1;
  readFile(
      files, QStringLiteral("routes.txt"), true, errors, [&] { feed.routes.clear(); },
      [&](const Header& h) {
        cId = h.column(QStringLiteral("route_id"));
        cShort = h.column(QStringLiteral("route_short_name"));
        cLong = h.column(QStringLiteral("route_long_name"));
        cAgency = h.column(QStringLiteral("agency_id"));
        cParent = h.column(QStringLiteral("jp_parent_route_id"));
        cColor = h.column(QStringLiteral("route_color"));
      },
      [&](const Record& r) {
        Route route{r.value(cId), r.value(cShort), r.value(cLong), r.value(cAgency), r.value(cParent).trimmed(), {}};
        // A colour is six hex digits without '#'; anything else is left out rather than guessed.
        static const QRegularExpression hex6(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        const QString color = r.value(cColor).trimmed();
        if (hex6.match(color).hasMatch()) route.color = color.toUpper();
        if (!route.id.isEmpty()) feed.routes << std::move(route);
      });

  int tId = -1, tRoute = -1, tHead = -1, tPattern = -1, tService = -1, tDirection = -1;
  // Fields that many trips share (route, service, headsign): looked up by their bytes, decoded
  // and kept once (once) the first time.
  struct Repeat {
    ByteIntern byBytes;
    QStringList texts;
  };
  Repeat routes, heads, patterns, services;
  auto repeated = [&](Repeat& seen, const Record& r, int column) {
    const QByteArrayView b = r.bytes(column);
    const auto [number, added] = seen.byBytes.add(std::string_view(b.data(), size_t(b.size())));
    if (added) seen.texts << once(r.value(column));
    return seen.texts.at(number);
  };
  readFile(
      files, QStringLiteral("trips.txt"), true, errors,
      [&] {
        feed.trips.clear();
        routes = heads = patterns = services = Repeat();  // a reading again in another code
      },
      [&](const Header& h) {
        tId = h.column(QStringLiteral("trip_id"));
        tRoute = h.column(QStringLiteral("route_id"));
        tHead = h.column(QStringLiteral("trip_headsign"));
        tPattern = h.column(QStringLiteral("jp_pattern_id"));
        tService = h.column(QStringLiteral("service_id"));
        tDirection = h.column(QStringLiteral("direction_id"));
      },
      [&](const Record& r) {
        const int direction = plainDigits(r.bytes(tDirection));
        Trip t{r.value(tId),
               repeated(routes, r, tRoute),
               repeated(heads, r, tHead),
               repeated(patterns, r, tPattern),
               repeated(services, r, tService),
               direction >= 0 ? direction : toInt(r.value(tDirection), -1)};
        if (!t.id.isEmpty()) feed.trips << std::move(t);
      });
  routes = heads = patterns = services = Repeat();
  feed.trips.squeeze();
  feed.tripIndex.reserve(feed.trips.size());
  for (int i = 0; i < feed.trips.size(); ++i)
    if (!feed.tripIndex.contains(feed.trips[i].id)) feed.tripIndex.insert(feed.trips[i].id, i);

  int sId = -1, sName = -1, sZone = -1, sType = -1, sParent = -1, sPlatform = -1, sTts = -1, sLat = -1, sLon = -1;
  readFile(
      files, QStringLiteral("stops.txt"), true, errors, [&] { feed.stops.clear(); },
      [&](const Header& h) {
        sId = h.column(QStringLiteral("stop_id"));
        sName = h.column(QStringLiteral("stop_name"));
        sZone = h.column(QStringLiteral("zone_id"));
        sType = h.column(QStringLiteral("location_type"));
        sParent = h.column(QStringLiteral("parent_station"));
        sPlatform = h.column(QStringLiteral("platform_code"));
        sTts = h.column(QStringLiteral("tts_stop_name"));
        sLat = h.column(QStringLiteral("stop_lat"));
        sLon = h.column(QStringLiteral("stop_lon"));
      },
      [&](const Record& r) {
        Stop s{r.value(sId),       r.value(sName), once(r.value(sZone)),    r.value(sParent),
               r.value(sPlatform), r.value(sTts),  toInt(r.value(sType), 0)};
        bool latOk = false, lonOk = false;
        const double lat = doubleField(r, sLat, latOk), lon = doubleField(r, sLon, lonOk);
        if (latOk && lonOk && std::fabs(lat) <= 90 && std::fabs(lon) <= 180) s.lat = lat, s.lon = lon;
        if (!s.id.isEmpty()) feed.stops.insert(s.id, std::move(s));
      });

  // stop_times.txt, by far the largest file (TimesReader).
  TimesReader times(feed);
  readFile(
      files, QStringLiteral("stop_times.txt"), true, errors, [&] { times.reset(); },
      [&](const Header& h) { times.setColumns(h); }, nullptr,
      [&](bool cp932, size_t bytes) { return times.batch(cp932, bytes); });
  times.finish();
  // Each trip's stop pattern, numbered once for the whole feed.
  {
    QHash<QByteArray, int> bySequence;
    std::vector<int> stops;
    feed.tripSequence.assign(feed.stopTimes.size(), -1);
    for (size_t i = 0; i < feed.stopTimes.size(); ++i) {
      if (feed.stopTimes[i].empty()) continue;
      stops.clear();
      for (const StopTime& st : feed.stopTimes[i]) stops.push_back(st.stop);
      const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char*>(stops.data()),
                                                     qsizetype(stops.size() * sizeof(int)));
      auto it = bySequence.constFind(key);
      if (it == bySequence.constEnd()) {
        it = bySequence.insert(QByteArray(key.constData(), key.size()), int(feed.sequences.size()));
        feed.sequences.push_back(stops);
      }
      feed.tripSequence[i] = *it;
    }
  }

  // Service days: calendar.txt, calendar_dates.txt; the headways of frequencies.txt.
  auto dateOf = [](const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("yyyyMMdd")); };
  int cService = -1, cStart = -1, cEnd = -1, cDay[7] = {-1, -1, -1, -1, -1, -1, -1};
  readFile(
      files, QStringLiteral("calendar.txt"), false, errors, [&] { feed.calendars.clear(); },
      [&](const Header& h) {
        cService = h.column(QStringLiteral("service_id"));
        cStart = h.column(QStringLiteral("start_date"));
        cEnd = h.column(QStringLiteral("end_date"));
        const char* const names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
        for (int d = 0; d < 7; ++d) cDay[d] = h.column(QLatin1String(names[d]));
      },
      [&](const Record& r) {
        Calendar c;
        for (int d = 0; d < 7; ++d) c.days[d] = r.value(cDay[d]).trimmed() == QLatin1String("1");
        c.start = dateOf(r.value(cStart));
        c.end = dateOf(r.value(cEnd));
        const QString id = r.value(cService);
        if (!id.isEmpty() && !feed.calendars.contains(id)) feed.calendars.insert(id, c);
      });
  int dService = -1, dDate = -1, dType = -1;
  readFile(
      files, QStringLiteral("calendar_dates.txt"), false, errors, [&] { feed.calendarDates.clear(); },
      [&](const Header& h) {
        dService = h.column(QStringLiteral("service_id"));
        dDate = h.column(QStringLiteral("date"));
        dType = h.column(QStringLiteral("exception_type"));
      },
      [&](const Record& r) {
        const QDate date = dateOf(r.value(dDate));
        const int type = toInt(r.value(dType), 0);
        const QString id = r.value(dService);
        if (!id.isEmpty() && date.isValid() && (type == 1 || type == 2)) feed.calendarDates[once(id)].insert(date, type);
      });
  int qTrip = -1, qStart = -1, qEnd = -1, qHeadway = -1;
  readFile(
      files, QStringLiteral("frequencies.txt"), false, errors, [&] { feed.frequencies.clear(); },
      [&](const Header& h) {
        qTrip = h.column(QStringLiteral("trip_id"));
        qStart = h.column(QStringLiteral("start_time"));
        qEnd = h.column(QStringLiteral("end_time"));
        qHeadway = h.column(QStringLiteral("headway_secs"));
      },
      [&](const Record& r) {
        const Frequency f{parseTime(r.value(qStart)), parseTime(r.value(qEnd)), toInt(r.value(qHeadway), 0)};
        if (!r.value(qTrip).isEmpty() && f.start >= 0 && f.end > f.start && f.headway > 0)
          feed.frequencies[r.value(qTrip)] << f;
      });

  int fId = -1, fPrice = -1, fIc = -1, fCurrency = -1, fAgency = -1;
  readFile(
      files, QStringLiteral("fare_attributes.txt"), false, errors, [&] { feed.fares.clear(); },
      [&](const Header& h) {
        fId = h.column(QStringLiteral("fare_id"));
        fPrice = h.column(QStringLiteral("price"));
        fIc = h.column(QStringLiteral("ic_price"));
        fCurrency = h.column(QStringLiteral("currency_type"));
        fAgency = h.column(QStringLiteral("agency_id"));
      },
      [&](const Record& r) {
        const QString id = r.value(fId);
        bool ok = false;
        const double price = r.value(fPrice).trimmed().toDouble(&ok);
        // Far above any fare: whatever it is, a board cannot show it, and the cap keeps the
        // arithmetic of minor units in range.
        constexpr double kMaxPrice = 1e9;
        if (id.isEmpty() || !ok || !(price >= 0 && price <= kMaxPrice)) {
          if (!id.isEmpty() && feed.warnings.size() < 100)
            feed.warnings << QCoreApplication::translate("gtfs", "fare_attributes.txt %1 行目: 運賃 \"%2\" を読めません")
                                 .arg(r.line)
                                 .arg(r.value(fPrice));
          return;
        }
        if (feed.fares.contains(id)) return;  // the first record of a fare_id counts
        Fare fare;
        fare.id = id;
        fare.price = price;
        fare.currency = r.value(fCurrency).trimmed().toUpper();
        fare.agencyId = r.value(fAgency);
        fare.order = int(feed.fares.size());
        const double ic = r.value(fIc).trimmed().toDouble(&ok);
        if (ok && ic >= 0 && ic <= kMaxPrice) fare.icPrice = ic;
        feed.fares.insert(id, fare);
      });

  int rFare = -1, rRoute = -1, rOrigin = -1, rDest = -1, rContains = -1;
  readFile(
      files, QStringLiteral("fare_rules.txt"), false, errors, [&] { feed.rules.clear(); },
      [&](const Header& h) {
        rFare = h.column(QStringLiteral("fare_id"));
        rRoute = h.column(QStringLiteral("route_id"));
        rOrigin = h.column(QStringLiteral("origin_id"));
        rDest = h.column(QStringLiteral("destination_id"));
        rContains = h.column(QStringLiteral("contains_id"));
      },
      [&](const Record& r) {
        FareRule rule{r.value(rFare), r.value(rRoute), r.value(rOrigin), r.value(rDest), r.value(rContains)};
        if (!rule.fareId.isEmpty()) feed.rules << rule;
      });
  // The rules with contains_id of one fare, route, origin and destination make one zone set.
  QHash<QString, ContainsRule> groups;
  QStringList groupOrder;
  for (const FareRule& rule : feed.rules) {
    auto f = feed.fares.find(rule.fareId);
    if (f == feed.fares.end()) continue;  // a rule of an unknown fare gives nothing
    f->hasRules = true;
    if (rule.contains.isEmpty()) {
      QStringList& ids = feed.faresByRule[Feed::ruleKey(rule.routeId, rule.origin, rule.destination)];
      if (!ids.contains(rule.fareId)) ids << rule.fareId;
      continue;
    }
    const QString key = rule.fareId + QChar(0x1E) + Feed::ruleKey(rule.routeId, rule.origin, rule.destination);
    auto g = groups.find(key);
    if (g == groups.end()) {
      g = groups.insert(key, ContainsRule{rule.fareId, rule.routeId, rule.origin, rule.destination, {}});
      groupOrder << key;
    }
    if (!g->zones.contains(rule.contains)) g->zones << rule.contains;
  }
  for (const QString& key : groupOrder) {
    ContainsRule g = groups.value(key);
    std::sort(g.zones.begin(), g.zones.end());
    feed.containsBySet[Feed::zonesKey(g.zones)] << g;
  }
  // Without any rule, each fare is its agency's flat fare. Where the feed has rules, a fare that
  // none names is not taken for every ride (feeds keep fares of no use to any of their routes).
  QVector<const Fare*> byOrder;
  if (feed.rules.isEmpty())
    for (const Fare& f : feed.fares) byOrder << &f;
  std::sort(byOrder.begin(), byOrder.end(), [](const Fare* a, const Fare* b) { return a->order < b->order; });
  for (const Fare* f : byOrder) feed.faresWithoutRules << f->id;

  // translations.txt: the older layout names trans_id, lang; the newer table_name, language.
  bool older = false;
  int xTrans = -1, xLang = -1, xText = -1, xTable = -1, xField = -1, xRecord = -1, xValue = -1;
  readFile(
      files, QStringLiteral("translations.txt"), false, errors,
      [&] {
        feed.textTranslations.clear();
        feed.translations.clear();
      },
      [&](const Header& h) {
        older = h.column(QStringLiteral("trans_id")) >= 0;
        xTrans = h.column(QStringLiteral("trans_id"));
        xLang = h.column(older ? QStringLiteral("lang") : QStringLiteral("language"));
        xText = h.column(QStringLiteral("translation"));
        xTable = h.column(QStringLiteral("table_name"));
        xField = h.column(QStringLiteral("field_name"));
        xRecord = h.column(QStringLiteral("record_id"));
        xValue = h.column(QStringLiteral("field_value"));
      },
      [&](const Record& r) {
        const QString lang = r.value(xLang).trimmed().toLower();  // "ja-Hrkt", "ja-hrkt" alike
        const QString translation = r.value(xText);
        if (lang.isEmpty() || translation.isEmpty()) return;
        if (older) {
          const QString key = r.value(xTrans);
          if (!key.isEmpty()) feed.textTranslations[lang].insert(key, translation);
        } else {
          feed.translations << Translation{r.value(xTable), r.value(xField),  lang,
                                           translation,     r.value(xRecord), r.value(xValue)};
        }
      });

  return int(errors.size()) == errorsBefore;
}

QString translate(const Feed& feed, const QString& language, const QString& table, const QString& field,
                  const QString& recordId, const QString& text, bool partialOk) {
  const QString lang = language.toLower();
  const bool kana = lang == QLatin1String("ja-hrkt");
  auto finish = [&](const QString& s) { return kana ? fullWidthKana(s) : s; };
  if (text.isEmpty() && recordId.isEmpty()) return QString();
  // The newer layout: a translation of this very record first, then one of the text.
  QString byValue;
  for (const Translation& t : feed.translations) {
    if (t.language != lang || t.table != table) continue;
    if (!t.field.isEmpty() && t.field != field) continue;
    if (!recordId.isEmpty() && t.recordId == recordId) return finish(t.translation);
    if (byValue.isEmpty() && !text.isEmpty() && t.fieldValue == text) byValue = t.translation;
  }
  if (!byValue.isEmpty()) return finish(byValue);
  if (text.isEmpty()) return QString();
  bool covered = false, anyHit = false;
  const QString composed = composeByKeys(feed.textTranslations.value(lang), text, covered, anyHit);
  if (!anyHit) return QString();
  if (!covered && !partialOk) return QString();
  return finish(composed);
}

namespace {
QString clock(int seconds) {
  return QStringLiteral("%1:%2").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

// The headways of a pattern's trips as the list shows them, at most three.
QString intervalText(const QVector<Frequency>& all) {
  QStringList parts;
  for (const Frequency& f : all) {
    const QString minutes = f.headway % 60 == 0 ? QCoreApplication::translate("gtfs", "%1分").arg(f.headway / 60)
                                                : QCoreApplication::translate("gtfs", "%1秒").arg(f.headway);
    const QString part = QCoreApplication::translate("gtfs", "%1-%2 %3間隔").arg(clock(f.start), clock(f.end), minutes);
    if (!parts.contains(part)) parts << part;
  }
  if (parts.size() > 3) return parts.mid(0, 3).join(QCoreApplication::translate("gtfs", "、")) + QCoreApplication::translate("gtfs", " ほか");
  return parts.join(QCoreApplication::translate("gtfs", "、"));
}

// The patterns of the trips given (by their place in trips.txt, in that order) that run on day.
QVector<Pattern> patternsOf(const Feed& feed, const std::vector<int>& tripsOfRoute, const ServiceDay& day) {
  QVector<Pattern> out;
  QHash<int, int> bySequence;  // a trip's stop pattern number to its place in out
  QHash<int, QVector<Frequency>> headways;
  for (int index : tripsOfRoute) {
    const Trip& t = feed.trips[index];
    const auto ti = feed.tripIndex.constFind(t.id);
    const int first = ti == feed.tripIndex.constEnd() ? -1 : *ti;  // a repeated trip_id has the first's times
    const int seq = first >= 0 && size_t(first) < feed.tripSequence.size() ? feed.tripSequence[size_t(first)] : -1;
    if (seq < 0 || !runsOn(feed, t.serviceId, day)) continue;
    const auto freq = feed.frequencies.constFind(t.id);
    auto it = bySequence.constFind(seq);
    if (it == bySequence.constEnd()) {
      it = bySequence.insert(seq, int(out.size()));
      QStringList ids;
      for (int stop : feed.sequences[size_t(seq)]) ids << feed.stopIds.at(stop);
      out << Pattern{t.id, t.headsign, ids, 0, QString(), t.direction, 0};
    }
    ++out[*it].trips;
    if (freq != feed.frequencies.constEnd()) headways[*it] << *freq;
  }
  for (auto h = headways.constBegin(); h != headways.constEnd(); ++h) out[h.key()].interval = intervalText(*h);
  std::stable_sort(out.begin(), out.end(), [](const Pattern& a, const Pattern& b) {
    if (a.stopIds.size() != b.stopIds.size()) return a.stopIds.size() > b.stopIds.size();
    return a.trips > b.trips;
  });
  if (out.isEmpty()) return out;
  const QStringList& longest = out.front().stopIds;
  for (Pattern& p : out) {
    for (int start = 0; start + p.stopIds.size() <= longest.size(); ++start) {
      if (std::equal(p.stopIds.begin(), p.stopIds.end(), longest.begin() + start)) {
        p.section = start + 1;
        break;
      }
    }
  }
  return out;
}
}  // namespace

QVector<Pattern> patterns(const Feed& feed, const QString& routeId, const ServiceDay& day) {
  std::vector<int> trips;
  for (int i = 0; i < feed.trips.size(); ++i)
    if (feed.trips[i].routeId == routeId) trips.push_back(i);
  return patternsOf(feed, trips, day);
}

QVector<QVector<Pattern>> allPatterns(const Feed& feed, const ServiceDay& day) {
  QHash<QString, int> routeOf;
  for (int r = 0; r < feed.routes.size(); ++r)
    if (!routeOf.contains(feed.routes[r].id)) routeOf.insert(feed.routes[r].id, r);
  std::vector<std::vector<int>> trips(size_t(feed.routes.size()));
  for (int i = 0; i < feed.trips.size(); ++i) {
    const auto it = routeOf.constFind(feed.trips[i].routeId);
    if (it != routeOf.constEnd()) trips[size_t(*it)].push_back(i);
  }
  QVector<QVector<Pattern>> out;
  for (int r = 0; r < feed.routes.size(); ++r)
    out << (routeOf.value(feed.routes[r].id) == r ? patternsOf(feed, trips[size_t(r)], day)
                                                  : patterns(feed, feed.routes[r].id, day));
  return out;
}
}  // namespace gtfs

namespace gtfs {
void keepListable(Feed& feed) {
  // The first trip of each stop pattern and service: whichever services a day runs, the first of
  // its trips on a pattern is the first of one of these.
  std::vector<bool> keep(feed.stopTimes.size(), false);
  QSet<QPair<int, QString>> seen;
  for (int i = 0; i < feed.trips.size() && size_t(i) < feed.tripSequence.size(); ++i) {
    const int seq = feed.tripSequence[size_t(i)];
    if (seq < 0) continue;
    const QPair<int, QString> key(seq, feed.trips[i].serviceId);
    if (seen.contains(key)) continue;
    seen.insert(key);
    keep[size_t(i)] = true;
  }
  for (size_t i = 0; i < feed.stopTimes.size(); ++i)
    if (!keep[i]) std::vector<StopTime>().swap(feed.stopTimes[i]);
  releaseMemory();
}

std::optional<ServiceDay> ServiceDay::parse(const QString& text) {
  const QString t = text.trimmed();
  ServiceDay d;
  if (t.isEmpty()) return d;
  if (t == QStringLiteral("平日")) d.kind = Kind::Weekday;
  else if (t == QStringLiteral("土曜")) d.kind = Kind::Saturday;
  else if (t == QStringLiteral("休日")) d.kind = Kind::Holiday;
  else {
    d.kind = Kind::Date;
    d.date = t.size() == 8 ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
    if (!d.date.isValid()) return std::nullopt;
  }
  return d;
}

QString ServiceDay::label() const {
  switch (kind) {
    case Kind::Any: return QString();
    case Kind::Date: return date.toString(QStringLiteral("yyyy/MM/dd"));
    case Kind::Weekday: return QCoreApplication::translate("gtfs", "平日");
    case Kind::Saturday: return QCoreApplication::translate("gtfs", "土曜");
    case Kind::Holiday: return QCoreApplication::translate("gtfs", "休日");
  }
  return QString();
}

bool runsOn(const Feed& feed, const QString& serviceId, const ServiceDay& day) {
  if (day.kind == ServiceDay::Kind::Any) return true;
  if (feed.calendars.isEmpty() && feed.calendarDates.isEmpty()) return true;
  const auto c = feed.calendars.constFind(serviceId);
  const auto dates = feed.calendarDates.constFind(serviceId);
  if (day.kind == ServiceDay::Kind::Date) {
    if (dates != feed.calendarDates.constEnd()) {
      const int type = dates->value(day.date, 0);
      if (type) return type == 1;
    }
    return c != feed.calendars.constEnd() && c->days[day.date.dayOfWeek() - 1] &&
           (!c->start.isValid() || day.date >= c->start) && (!c->end.isValid() || day.date <= c->end);
  }
  // The days of the week of the kind: Monday to Friday, Saturday, Sunday.
  auto ofKind = [&](int dayOfWeek) {  // 1 Monday .. 7 Sunday
    switch (day.kind) {
      case ServiceDay::Kind::Weekday: return dayOfWeek <= 5;
      case ServiceDay::Kind::Saturday: return dayOfWeek == 6;
      default: return dayOfWeek == 7;
    }
  };
  if (c != feed.calendars.constEnd())
    for (int d = 1; d <= 7; ++d)
      if (c->days[d - 1] && ofKind(d)) return true;
  if (dates != feed.calendarDates.constEnd())
    for (auto it = dates->constBegin(); it != dates->constEnd(); ++it)
      if (it.value() == 1 && ofKind(it.key().dayOfWeek())) return true;
  return false;
}

void releaseMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}
}  // namespace gtfs
