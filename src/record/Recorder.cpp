// The recording of a trip: the trip driven through the model, each frame drawn from the boards on
// the recording's clock, the sound mixed sample-exact from what the desk and the channels play, the
// video encoded by the sound module, and the side files.
#include "record/Recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTime>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "autorun/AutoRun.h"
#include "board/Form1.h"
#include "export/AnnouncementExport.h"
#include "lcd/LcdBoard.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/CsvField.h"
#include "platform/GstModule.h"
#include "platform/Module.h"
#include "platform/MsgBox.h"
#include "platform/SafeSave.h"
#include "platform/VideoEncoder.h"
#include "platform/Wait.h"
#include "record/PngSequence.h"
#include "settings/Options.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

namespace {
// Its messages through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("Recorder", japanese); }
}  // namespace

namespace record {
namespace {
constexpr int kRate = 48000;
constexpr int kAudible = 328;  // 1 % of full scale (-40 dBFS)
// The LCD board beside the segment board, at the segment board's height (16:9).
constexpr int kLcdW = lcd::kBesideWidth, kLcdH = lcd::kBesideHeight, kGap = lcd::kBesideGap;
// After the terminal, the picture stays this long; with --speed-up each stop is held this long
// after its announcements.
constexpr qint64 kTailMs = 3000, kSpeedUpHoldMs = 2000;
// The LCD board's clock shows the trip as from this time of day, so two recordings are the same.
const QTime kStartOfDay(9, 0);

class Session;
Session* current = nullptr;

// The desk's voice while recording: the line goes to the recording, which renders it through the
// speech engine's cache; nothing is played.
class RecordVoice final : public VoiceEngine {
 public:
  void Speak(const QString& text) override;
  void Stop() override {}
  bool GetState() override { return false; }
  void AdjustDialog(QWidget*, const QString&) override {}
  void SetRouteReadings(const QList<QPair<QString, QString>>& readings) override {
    if (engine()) engine()->SetRouteReadings(readings);
  }
  VoiceJTalk* engine() {
    if (!tried_) {
      tried_ = true;
      jtalk_ = VoiceJTalk::create(appsettings::path());
    }
    return jtalk_.get();
  }

 private:
  std::unique_ptr<VoiceJTalk> jtalk_;
  bool tried_ = false;
};
RecordVoice* theVoice = nullptr;

struct Event {
  QString kind;  // lamp_test, step, announcement, sound
  qint64 ms = 0, endMs = -1;
  int row = 0;  // the fare row shown (step), the desk's position (announcement)
  QString text;
};

QString timeText(qint64 ms, QChar decimal) {
  return QStringLiteral("%1:%2:%3%4%5")
      .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(decimal)
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString basePath(const QString& out) {
  const QFileInfo fi(out);
  return fi.dir().filePath(fi.completeBaseName());
}

class Session {
 public:
  Session(const Settings& s, std::function<bool(const Progress&)> progress) : s_(s), progress_(std::move(progress)) {}
  ~Session() {
    wait::setWaitHook({});
    mdlSndAPI::setPlayHook({});
    if (board_ && board_->ChimeiCtl) board_->ChimeiCtl->setTimeSource({});
    current = nullptr;
  }

  Result run() {
    Result r;
    board_ = panelmenu::boardWindow();
    if (!board_) return failed(T("運賃表示器がありません"));
    container_ = containerOf(s_.out);
    const bool alpha = s_.background == Background::Alpha;
    if (alpha && !container_.isEmpty())
      return failed(T("透過（--background alpha）は PNG 連番で書き出します。書き出し先を拡張子のない"
                    "フォルダの名前にしてください（GStreamer の VP9 エンコーダーは透過を書けません）"));
    // A name without an extension is a folder of PNG files (the only form of a transparent one).
    const bool pictures = container_.isEmpty();
    if (pictures && !QFileInfo(s_.out).suffix().isEmpty())
      return failed(T("動画のファイル名は .webm、.mp4、.mkv のどれかで終えるか、PNG 連番のフォルダーの名前"
                    "（拡張子なし）にしてください: %1")
                        .arg(QDir::toNativeSeparators(s_.out)));
    layout();
    const QFileInfo outInfo(QDir::cleanPath(s_.out));
    if (!outInfo.dir().exists())
      return failed(T("書き出し先のフォルダがありません: %1").arg(QDir::toNativeSeparators(outInfo.path())));
    out_ = outInfo.filePath();
    temp_ = out_ + QStringLiteral(".part");
    removeTemp();

    if (pictures) {
      encoder_ = std::make_unique<PngSequence>(temp_, kRate);
      if (!encoder_->error().isEmpty()) return failed(encoder_->error());
    } else {
      QString why;
      auto* make = module::function(tarvel_gst_encoder_v1, "gst", "tarvel_gst_encoder_v1", &why);
      if (!make) return failed(T("録画に GStreamer を使えません（%1）").arg(why));
      media::EncodeSettings es;
      es.file = temp_;
      es.container = container_;
      es.width = frameSize_.width();
      es.height = frameSize_.height();
      es.fpsNum = s_.fpsNum;
      es.fpsDen = s_.fpsDen;
      es.sampleRate = kRate;
      encoder_.reset(make(es, &why));
      if (!encoder_) return failed(why);
    }

    current = this;
    wait::setWaitHook([this](int ms) { advanceTo(now_ + ms); });
    mdlSndAPI::setPlayHook([this](const QString& file, const QString&, bool sync, int waitMs) {
      sound(file, sync, waitMs);
    });
    board_->ChimeiCtl->setTimeSource([this] { return clock_; });
    if (s_.boards != Boards::Segment) {
      lcd_ = std::make_unique<LcdBoard>();
      lcd_->setClock([this] { return clock_; });
      lcd_->setTimeOfDay([this] { return kStartOfDay.addMSecs(int(clock_ % 86400000)); });
    }
    connectTrip();
    if (!runTrip()) return finishFailed();
    // The terminal stays on the picture a moment, then the file is finished.
    advanceTo(std::max(now_, lineEnd_) + kTailMs);
    endLine();
    if (!error_.isEmpty()) return finishFailed();
    flushAudio(sampleAt(nextFrame_));
    if (!encoder_->finish()) {
      error_ = encoder_->error();
      return finishFailed();
    }
    encoder_.reset();
    std::error_code ec;
    // A folder of frames replaces the whole earlier set, never mixes with it.
    if (pictures && QFileInfo(out_).isDir() && !QDir(out_).removeRecursively())
      ec = std::make_error_code(std::errc::directory_not_empty);
    if (!ec)
      std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp_).toStdString()),
                              std::filesystem::path(QFile::encodeName(out_).toStdString()), ec);
    if (ec) {
      error_ = T("%1 にできません（%2）").arg(QDir::toNativeSeparators(s_.out), QString::fromLocal8Bit(ec.message().c_str()));
      return finishFailed();
    }
    if (const QString w = writeSideFiles(); !w.isEmpty()) {
      error_ = w;
      return finishFailed();
    }
    r.ok = true;
    r.ms = frameUs(nextFrame_) / 1000;
    r.frames = nextFrame_;
    for (const Event& e : events_) r.announcements += e.kind == QLatin1String("announcement");
    return r;
  }

  // The desk speaks text now.
  void speak(const QString& text) {
    if (muted_) return;
    endLine();
    VoiceJTalk* v = theVoice ? theVoice->engine() : nullptr;
    if (!v) {
      fail(T("音声合成（open_jtalk、辞書、声）が使えません"));
      return;
    }
    wav::Pcm pcm;
    QString why;
    if (!annexport::speakLine(*v, v->settings(), text, kRate, pcm, &why)) {
      fail(why);
      return;
    }
    mix(pcm, now_);
    lineEnd_ = now_ + pcm.frames() * 1000 / kRate;
    lineOpen_ = true;
    // The subtitle is on while the voice is heard: from its first sample above 1 % of full scale to
    // its last (the synthesiser leaves silence around a line).
    qint64 first = 0, last = pcm.frames();
    const auto loud = [&](qint64 i) { return std::abs(int(pcm.samples[qsizetype(i)])) > kAudible; };
    while (first < last && !loud(first)) ++first;
    while (last > first && !loud(last - 1)) --last;
    events_.push_back({QStringLiteral("announcement"), now_ + first * 1000 / kRate, now_ + last * 1000 / kRate,
                       mdlM_Tape::GetTapePos(), text});
  }

 private:
  Result failed(const QString& why) {
    Result r;
    r.error = why;
    return r;
  }
  Result finishFailed() {
    if (encoder_) encoder_->abort();
    encoder_.reset();
    removeTemp();
    return failed(error_.isEmpty() ? T("録画を中止しました") : error_);
  }
  void fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
  }
  void removeTemp() {
    if (QFileInfo(temp_).isDir()) QDir(temp_).removeRecursively();
    else QFile::remove(temp_);
  }

  // Where the boards go in the frame, and the frame's size.
  void layout() {
    const QSize seg = board_->size();
    QSize content;
    if (s_.boards == Boards::Segment) content = seg;
    else if (s_.boards == Boards::Lcd) content = QSize(kLcdW, kLcdH);
    else content = QSize(seg.width() + kGap + kLcdW, std::max(seg.height(), kLcdH));
    double f = s_.scale > 0 ? s_.scale : 1.0;
    if (s_.size.isValid() && s_.scale <= 0)
      f = std::min(s_.size.width() * 0.92 / content.width(), s_.size.height() * 0.92 / content.height());
    factor_ = f;
    const QSize scaled(int(std::lround(content.width() * f)), int(std::lround(content.height() * f)));
    frameSize_ = s_.size.isValid() ? s_.size : QSize((scaled.width() + 1) / 2 * 2, (scaled.height() + 1) / 2 * 2);
    const QPoint origin((frameSize_.width() - scaled.width()) / 2, (frameSize_.height() - scaled.height()) / 2);
    const QSize segScaled(int(std::lround(seg.width() * f)), int(std::lround(seg.height() * f)));
    const QSize lcdScaled(int(std::lround(kLcdW * f)), int(std::lround(kLcdH * f)));
    if (s_.boards == Boards::Segment) {
      segRect_ = QRect(origin, segScaled);
    } else if (s_.boards == Boards::Lcd) {
      lcdRect_ = QRect(origin, lcdScaled);
    } else {
      segRect_ = QRect(origin + QPoint(0, (scaled.height() - segScaled.height()) / 2), segScaled);
      lcdRect_ = QRect(origin + QPoint(scaled.width() - lcdScaled.width(), (scaled.height() - lcdScaled.height()) / 2),
                       lcdScaled);
    }
  }

  void connectTrip() {
    using operation::Trip;
    Trip& t = operation::trip();
    if (lcd_) {
      LcdBoard* b = lcd_.get();
      conns_ << QObject::connect(&t, &Trip::routeSet, b, [b] { b->onRouteSet(); });
      conns_ << QObject::connect(&t, &Trip::lampTest, b, &LcdBoard::onLampTest);
      conns_ << QObject::connect(&t, &Trip::stopShown, b, &LcdBoard::onStopShown);
      conns_ << QObject::connect(&t, &Trip::displayCleared, b, &LcdBoard::onDisplayCleared);
      conns_ << QObject::connect(&t, &Trip::backlightChanged, b, &LcdBoard::onBacklight);
    }
    // Whatever the boards show changes only through these (and the scroll of the stop name, and the
    // LCD's turns): between them a frame is drawn again only where something moved.
    auto changed = [this] { ++changes_; };
    conns_ << QObject::connect(&t, &Trip::routeSet, changed) << QObject::connect(&t, &Trip::lampTest, changed)
           << QObject::connect(&t, &Trip::stopShowing, changed) << QObject::connect(&t, &Trip::stopShown, changed)
           << QObject::connect(&t, &Trip::phaseChanged, changed) << QObject::connect(&t, &Trip::displayCleared, changed)
           << QObject::connect(&t, &Trip::backlightChanged, changed)
           << QObject::connect(&t, &Trip::lateNightChanged, changed);
    conns_ << QObject::connect(&t, &Trip::lampTest, [this](bool running) {
      if (running) {
        events_.push_back({QStringLiteral("lamp_test"), now_, -1, 0, QStringLiteral("系統選別中")});
        lampEvent_ = int(events_.size()) - 1;
      } else if (lampEvent_ >= 0) {
        events_[lampEvent_].endMs = now_;
        lampEvent_ = -1;
      }
    });
    conns_ << QObject::connect(&t, &Trip::stopShown, [this](const operation::StopView& v) {
      events_.push_back({QStringLiteral("step"), now_, -1, v.row, v.name});
      stepAt_ = now_;
    });
  }
  void disconnectTrip() {
    for (const auto& c : conns_) QObject::disconnect(c);
    conns_.clear();
  }

  // The desk speaks for the board while the two agree: the announcement table is the whole route's,
  // each line with the step flag taking the board from one stop to the next.
  bool deskInUse() const {
    const operation::Trip& trip = operation::trip();
    if (!mdlM_Tape::VoiceUsable() || mdlM_Tape::GetTapeCount() == 0 || !trip.deskButtonsEnabled()) return false;
    return stepLinesSpoken() == trip.curStop();
  }
  static int stepLinesSpoken() {
    int n = 0;
    for (int32_t p = 1; p <= mdlM_Tape::GetTapePos(); ++p)
      if (mdlM_Tape::GetTapeStep(p) == 1) ++n;
    return n;
  }
  // A trip from a later section: the desk goes, unheard, past the lines of the stops before it.
  void skipDeskTo(int stops) {
    if (!mdlM_Tape::VoiceUsable()) return;
    muted_ = true;
    while (stepLinesSpoken() < stops && mdlM_Tape::GetTapePos() < mdlM_Tape::GetTapeCount()) mdlM_Tape::TapeNext();
    mdlM_Tape::TapeStop();
    muted_ = false;
  }

  // The trip from the route's setting to the terminal; false when it failed or was cancelled.
  bool runTrip() {
    operation::Trip& trip = operation::trip();
    if (!trip.setRoute(s_.route, QString::number(s_.section))) {
      fail(T("系統 %1 区間 %2 を設定できません").arg(s_.route).arg(s_.section));
      return false;
    }
    if (!error_.isEmpty()) return false;
    if (trip.stopCount() < 2 || trip.curStop() + 1 >= trip.stopCount()) {
      fail(T("区間 %1 から先に停留所がありません").arg(s_.section));
      return false;
    }
    // The default time of a stop: the demonstration run's, as the user set it there.
    const double fallback = s_.defaultSeconds > 0
                                ? s_.defaultSeconds
                                : std::clamp(appsettings::open()->value(QStringLiteral("autorun/defaultSeconds"), 30).toDouble(), 1.0, 3600.0);
    TripTiming timing = TripTiming::forRoute(fallback, 1);
    for (const QString& p : timing.table.problems)
      std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("%1: %2").arg(QFileInfo(timing.file).fileName(), p)));
    const int first = trip.curStop();
    skipDeskTo(first);
    const int stops = trip.stopCount() - 1 - first;
    auto dueFrom = [&](qint64 shownAt, int row) {
      return s_.speedUp ? std::max(shownAt, lineEnd_) + kSpeedUpHoldMs : shownAt + timing.msFor(row);
    };
    qint64 nextAt = dueFrom(stepAt_, trip.curStop() + 1);
    int told = -1;
    while (trip.curStop() + 1 < trip.stopCount()) {
      if (progress_ && told != trip.curStop() && !progress_({trip.curStop() - first, stops, now_})) {
        fail(T("録画を中止しました"));
        return false;
      }
      // A step waits for the end of the line being spoken.
      advanceTo(std::max(nextAt, lineEnd_));
      endLine();
      if (!error_.isEmpty()) return false;
      told = trip.curStop();
      const int before = trip.curStop();
      if (deskInUse() && mdlM_Tape::GetTapePos() < mdlM_Tape::GetTapeCount())
        trip.deskNext();  // a line with the step flag steps the board as it begins
      else
        trip.stepForward();
      if (!error_.isEmpty()) return false;
      if (trip.curStop() != before)
        nextAt = dueFrom(stepAt_, trip.curStop() + 1);
      else if (lineOpen_)
        nextAt = s_.speedUp ? lineEnd_ : std::max(lineEnd_, nextAt);  // the next line follows this one
      else {
        fail(T("停留所を進められません"));
        return false;
      }
    }
    // At the terminal the lines after the last step follow one another.
    while (deskInUse() && mdlM_Tape::GetTapePos() < mdlM_Tape::GetTapeCount() &&
           mdlM_Tape::GetTapeStep(mdlM_Tape::GetTapePos() + 1) != 1) {
      advanceTo(std::max(now_, lineEnd_) + (s_.speedUp ? 0 : 1000));
      endLine();
      trip.deskNext();
      if (!error_.isEmpty()) return false;
    }
    if (progress_) progress_({stops, stops, now_});
    return error_.isEmpty();
  }

  // The line being spoken has ended by now: the desk hears it.
  void endLine() {
    if (lineOpen_ && now_ >= lineEnd_) {
      lineOpen_ = false;
      operation::trip().deskStop();
    }
  }

  // A sound of a channel, from now; a synchronous one holds the trip until it has played.
  void sound(const QString& file, bool synchronous, int waitMs) {
    if (muted_) return;
    auto it = sounds_.find(file);
    if (it == sounds_.end()) {
      wav::Pcm pcm;
      QString why;
      if (!annexport::decode(file, kRate, pcm, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));  // as the desk, the trip goes on without it
        return;
      }
      it = sounds_.emplace(file, std::move(pcm)).first;
    }
    const qint64 len = it->second.frames() * 1000 / kRate;
    mix(it->second, now_);
    events_.push_back({QStringLiteral("sound"), now_, now_ + len, 0, QFileInfo(file).fileName()});
    if (synchronous) advanceTo(now_ + len + std::max(0, waitMs));
  }

  qint64 frameUs(qint64 f) const { return f * 1000000 * s_.fpsDen / s_.fpsNum; }
  qint64 sampleAt(qint64 f) const { return f * kRate * s_.fpsDen / s_.fpsNum; }
  qint64 frameAt(qint64 ms) const {  // the first frame that shows the state at ms
    return (ms * 1000 * s_.fpsNum + 1000000LL * s_.fpsDen - 1) / (1000000LL * s_.fpsDen);
  }

  // Adds pcm to the sound from ms on.
  void mix(const wav::Pcm& pcm, qint64 ms) {
    const qint64 at = ms * kRate / 1000 - pendingStart_;
    if (at < 0) return;  // cannot happen: nothing is mixed before the sound already written
    const qint64 end = at + pcm.frames();
    if (qint64(pending_.size()) < end) pending_.resize(size_t(end), 0);
    for (qint64 i = 0; i < pcm.frames(); ++i) pending_[size_t(at + i)] += pcm.samples[qsizetype(i)];
  }

  // Writes the sound up to sample index upTo.
  void flushAudio(qint64 upTo) {
    const qint64 n = upTo - pendingStart_;
    if (n <= 0 || !encoder_) return;
    if (qint64(pending_.size()) < n) pending_.resize(size_t(n), 0);
    std::vector<qint16> out;
    out.resize(size_t(n));
    for (qint64 i = 0; i < n; ++i) out[size_t(i)] = qint16(std::clamp(pending_[size_t(i)], -32768, 32767));
    pending_.erase(pending_.begin(), pending_.begin() + n);
    pendingStart_ = upTo;
    if (!encoder_->pushAudio(out.data(), n)) fail(encoder_->error());
  }

  // Draws the frames up to (not including) ms, then the trip is at ms.
  void advanceTo(qint64 ms) {
    while (error_.isEmpty() && frameUs(nextFrame_) < ms * 1000) {
      clock_ = frameUs(nextFrame_) / 1000;
      board_->ChimeiCtl->advance();
      if (lcd_) lcd_->tick();
      const QImage frame = compose();
      if (!encoder_->pushFrame(frame)) {
        fail(encoder_->error());
        break;
      }
      ++nextFrame_;
      flushAudio(std::min(sampleAt(nextFrame_), ms * kRate / 1000));
      if (nextFrame_ % 30 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    now_ = std::max(now_, ms);
    clock_ = now_;
  }

  // The frame at the boards' present state: the last one again when nothing they show has moved
  // since (the board repaints on the trip's events and the scroll; the LCD on those, its page and
  // language turns, and the minute of its clock).
  QImage compose() {
    const QList<qint64> key{changes_,
                            board_->ChimeiCtl->canvasTop(),
                            board_->ChimeiCtl->scrolling(),
                            lcd_ ? lcd_->page() : 0,
                            lcd_ ? int(lcd_->language()) : 0,
                            lcd_ ? int(lcd_->screen()) : 0,
                            lcd_ && lcd_->flat() ? clock_ / 60000 : 0};
    if (key == lastKey_ && !lastFrame_.isNull()) return lastFrame_;
    lastKey_ = key;
    lastFrame_ = draw();
    return lastFrame_;
  }

  // Draws into the frame of the last picture when nobody else holds it (the encoder converts each
  // picture as it comes and keeps its own copy), so a recording reuses one picture throughout;
  // painting on a picture still held elsewhere copies it first.
  QImage draw() {
    QImage frame = std::move(lastFrame_);
    const QImage::Format format = s_.background == Background::Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (frame.size() != frameSize_ || frame.format() != format) frame = QImage(frameSize_, format);
    switch (s_.background) {
      case Background::Alpha:
        frame.fill(Qt::transparent);
        break;
      case Background::Blue:
        frame.fill(QColor(0, 0, 255));
        break;
      case Background::Frame:
        frame.fill(QColor(0xC0, 0xC0, 0xC0));
        break;
      default:
        frame.fill(QColor(0, 255, 0));
    }
    QPainter p(&frame);
    if (!segRect_.isEmpty()) {
      if (segImage_.size() != board_->size()) segImage_ = QImage(board_->size(), QImage::Format_RGB32);
      segImage_.fill(Qt::black);
      board_->render(&segImage_);
      // Scaled as it is drawn: no picture of the enlarged board is made on the way.
      const bool whole = std::abs(factor_ - std::round(factor_)) < 1e-9;
      p.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
      p.drawImage(segRect_, segImage_);
    }
    if (!lcdRect_.isEmpty()) {
      p.save();
      p.setClipRect(lcdRect_);
      p.translate(lcdRect_.topLeft());
      lcd_->render(p, QSizeF(lcdRect_.size()), lcd_->language(), lcd_->page());
      p.restore();
    }
    return frame;
  }

  QString writeSideFiles() {
    const QString base = basePath(out_);
    QString vtt = QStringLiteral("WEBVTT\n\n"), srt;
    int n = 0;
    for (const Event& e : events_) {
      if (e.kind != QLatin1String("announcement")) continue;
      ++n;
      vtt += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                 .arg(n)
                 .arg(timeText(e.ms, QLatin1Char('.')), timeText(e.endMs, QLatin1Char('.')), e.text);
      srt += QStringLiteral("%1\r\n%2 --> %3\r\n%4\r\n\r\n")
                 .arg(n)
                 .arg(timeText(e.ms, QLatin1Char(',')), timeText(e.endMs, QLatin1Char(',')), e.text);
    }
    QString csvText = QStringLiteral("event,frame,ms,end_frame,end_ms,row,text\r\n");
    QList<Event> inTime = events_;
    std::stable_sort(inTime.begin(), inTime.end(), [](const Event& a, const Event& b) { return a.ms < b.ms; });
    for (const Event& e : inTime)
      csvText += QStringLiteral("%1,%2,%3,%4,%5,%6,%7\r\n")
                     .arg(e.kind)
                     .arg(frameAt(e.ms))
                     .arg(e.ms)
                     .arg(e.endMs < 0 ? QString() : QString::number(frameAt(e.endMs)))
                     .arg(e.endMs < 0 ? QString() : QString::number(e.endMs))
                     .arg(e.row)
                     .arg(csv::field(e.text));
    const QStringList files = sideFiles(out_);
    const QByteArray bodies[] = {vtt.toUtf8(), srt.toUtf8(), csvText.toUtf8()};
    for (int i = 0; i < 3; ++i)
      if (QString why; !safesave::write(files[i], bodies[i], &why))
        return T("%1 を書き込めません（%2）").arg(QDir::toNativeSeparators(files[i]), why);
    return QString();
  }

  Settings s_;
  std::function<bool(const Progress&)> progress_;
  Form1* board_ = nullptr;
  std::unique_ptr<LcdBoard> lcd_;
  std::unique_ptr<media::VideoEncoder> encoder_;
  QString container_, out_, temp_, error_;
  QSize frameSize_;
  QRect segRect_, lcdRect_;
  double factor_ = 1;
  QImage segImage_, lastFrame_;
  QList<qint64> lastKey_;
  qint64 changes_ = 0;
  QList<QMetaObject::Connection> conns_;
  std::map<QString, wav::Pcm> sounds_;
  std::vector<qint32> pending_;  // the sound not yet written, from sample pendingStart_
  qint64 pendingStart_ = 0;
  qint64 now_ = 0;    // the trip's time (ms)
  qint64 clock_ = 0;  // the time the boards see: a frame's time while it is drawn
  qint64 nextFrame_ = 0;
  qint64 lineEnd_ = 0;
  bool lineOpen_ = false;
  bool muted_ = false;
  qint64 stepAt_ = 0;
  int lampEvent_ = -1;
  QList<Event> events_;

 public:
  void disconnectAll() { disconnectTrip(); }
};

void RecordVoice::Speak(const QString& text) {
  if (current) current->speak(text);
}
}  // namespace

QString parseBoards(const QString& text, Boards* out) {
  if (text == QLatin1String("seg")) *out = Boards::Segment;
  else if (text == QLatin1String("lcd")) *out = Boards::Lcd;
  else if (text == QLatin1String("both")) *out = Boards::Both;
  else return T("--board: seg、lcd、both のどれかを指定してください");
  return QString();
}

QString parseBackground(const QString& text, Background* out) {
  if (text == QLatin1String("green")) *out = Background::Green;
  else if (text == QLatin1String("blue")) *out = Background::Blue;
  else if (text == QLatin1String("alpha")) *out = Background::Alpha;
  else if (text == QLatin1String("frame")) *out = Background::Frame;
  else return T("--background: green、blue、alpha、frame のどれかを指定してください");
  return QString();
}

QString parseFps(const QString& text, int* num, int* den) {
  static const struct {
    const char* text;
    int num, den;
  } rates[] = {{"23.976", 24000, 1001}, {"24", 24, 1},          {"25", 25, 1}, {"29.97", 30000, 1001},
               {"30", 30, 1},           {"50", 50, 1},          {"59.94", 60000, 1001}, {"60", 60, 1}};
  for (const auto& r : rates)
    if (text == QLatin1String(r.text)) {
      *num = r.num;
      *den = r.den;
      return QString();
    }
  return T("--fps: 24、25、30、50、59.94、60 のどれかを指定してください");
}

QString parseSize(const QString& text, QSize* out) {
  const QStringList wh = text.toLower().split(QLatin1Char('x'));
  bool okW = false, okH = false;
  const int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0, h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
  if (!okW || !okH || w < 16 || h < 16 || w > 7680 || h > 4320 || w % 2 || h % 2)
    return T("--size: 幅x高さ（16 から 7680x4320 までの偶数、例 1920x1080）を指定してください");
  *out = QSize(w, h);
  return QString();
}

QString containerOf(const QString& file) {
  const QString s = QFileInfo(file).suffix().toLower();
  return s == QLatin1String("webm") || s == QLatin1String("mp4") || s == QLatin1String("mkv") ? s : QString();
}

QStringList sideFiles(const QString& out) {
  const QString base = basePath(out);
  return {base + QStringLiteral(".vtt"), base + QStringLiteral(".srt"), base + QStringLiteral(".events.csv")};
}

Result run(const Settings& s, const std::function<bool(const Progress&)>& progress) {
  if (current) {
    Result r;
    r.error = T("録画はもう動いています");
    return r;
  }
  Session session(s, progress);
  Result r = session.run();
  session.disconnectAll();
  return r;
}

void prepare() {
  // A picture of a frame is megabytes: such blocks are mapped on their own and given back when
  // freed, instead of the allocator raising its threshold after the first one and keeping them in
  // a heap that then only grows.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mdlM_Tape::setVoiceFactory([]() -> std::unique_ptr<VoiceEngine> {
    auto v = std::make_unique<RecordVoice>();
    if (!v->engine()) return nullptr;  // no speech engine: the trip is recorded without the desk
    theVoice = v.get();
    return v;
  });
  setMsgBoxHandler([](const QString& prompt, int buttons, const QString& title) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    return (buttons & 0xF) == mb::YesNo ? int(mb::No) : int(mb::OK);
  });
}

namespace {
// The progress line's text, in the language of the messages: the dialog reads it back by the same.
QString progressFormat() { return T("停留所 %1 / %2（%3 秒）"); }
}  // namespace

QString progressLine(const Progress& p) {
  return progressFormat().arg(p.stopsDone).arg(p.stops).arg(p.ms / 1000);
}

bool readProgressLine(const QString& line, Progress* p) {
  // The format with each of %1 %2 %3 as a number, the rest as it is written.
  QString pattern = QRegularExpression::escape(progressFormat());
  for (const char* n : {"%1", "%2", "%3"})
    pattern.replace(QRegularExpression::escape(QLatin1String(n)), QStringLiteral("(\\d+)"));
  const QRegularExpressionMatch m = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')).match(line);
  if (!m.hasMatch()) return false;
  p->stopsDone = m.captured(1).toInt();
  p->stops = m.captured(2).toInt();
  p->ms = m.captured(3).toLongLong() * 1000;
  return true;
}

int runCommandLine(const Settings& s) {
  if (!mdlM_Tape::VoiceUsable())
    std::fprintf(stderr, "%s\n", qPrintable(T("音声合成（open_jtalk、辞書、声）が使えないため、放送なしで録画します")));
  const Result r = run(s, [](const Progress& p) {
    std::fprintf(stderr, "%s\n", qPrintable(progressLine(p)));
    return true;
  });
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", qPrintable(r.error));
    return 1;
  }
  std::printf("%s\n", qPrintable(T("%1 に %2 コマ（%3 秒）、放送 %4 行を録画しました")
                                     .arg(QDir::toNativeSeparators(s.out))
                                     .arg(r.frames)
                                     .arg(r.ms / 1000.0, 0, 'f', 3)
                                     .arg(r.announcements)));
  return 0;
}
}  // namespace record
