// The announcement export: synthesis through the voice's cache, the sounds before the lines decoded
// by the sound engine, and the files written whole.
#include "export/AnnouncementExport.h"
#include "operation/RouteFiles.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTemporaryFile>
#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "platform/AppSettings.h"
#include "platform/CsvField.h"
#include "audio/Engine.h"
#include "audio/MidiRender.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "settings/IniRecords.h"
#include "settings/mdlIniIo.h"
#include "sound/RouteReadings.h"
#include "sound/mdlM_Tape.h"

namespace annexport {
namespace {
// The export's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("AnnouncementExport", japanese); }
// Only the suffix decides, compared in lower case, so CHIME.MID counts as MIDI whatever the file
// holds.
bool isMidi(const QString& file) {
  const QString s = QFileInfo(file).suffix().toLower();
  return s == QLatin1String("mid") || s == QLatin1String("midi");
}
}  // namespace

// A MIDI file passes through here twice: rendered to a temporary wave file first, then decoded
// from that at rate. out is assigned only after the engine has succeeded, so on failure it keeps
// what it held.
bool decode(const QString& file, int rate, wav::Pcm& out, QString* error) {
  // error may be null; the reason is then dropped and only the false comes back.
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!QFileInfo(file).isFile()) return fail(T("%1 がありません").arg(file));
  if (isMidi(file)) {
    // Rendered with its tempo map by the synthesiser that plays it, then read as any wave file.
    const QString font = paths::generalMidiSoundFont();
    if (font.isEmpty()) return fail(T("MIDI の音色（General MIDI サウンドフォント）がありません"));
    QString why;
    const QByteArray rendered = midirender::renderWav(file, font, &why);
    if (rendered.isEmpty()) return fail(T("%1 を読めません（%2）").arg(file, why));
    // The template ends in .wav, so the nested decode does not take the file for MIDI again and
    // the recursion stops at one level.
    QTemporaryFile wave(QDir::tempPath() + QStringLiteral("/tarvel-midi-XXXXXX.wav"));
    // decode opens the file by its name, so the bytes must have left this object's buffer first;
    // without the flush it could read a short file.
    if (!wave.open() || wave.write(rendered) != rendered.size() || !wave.flush())
      return fail(T("一時ファイルに書き込めません（%1）").arg(wave.errorString()));
    // wave is still in scope during this call; the temporary file is deleted only when it goes out
    // of scope afterwards.
    return decode(wave.fileName(), rate, out, error);
  }
  audio::Engine* engine = audio::engine();
  if (!engine) {
    const QString why = audio::engineError();
    return fail(why.isEmpty() ? T("GStreamer を使えません")
                              : T("GStreamer を使えません（%1）").arg(why));
  }
  QVector<qint16> samples;
  if (!engine->decode(file, rate, samples, error)) return false;
  out = wav::Pcm();
  out.rate = rate;
  out.channels = 1;
  out.samples = std::move(samples);
  return true;
}

// Fills p.decoded, keyed by file path, which exportTable copies as its starting set, so a sound
// found there is not decoded again during the export. It stops at the first file that cannot be
// decoded; those decoded before it stay in p.
bool decodeSounds(const tapefile::Table& table, Params& p, QString* error) {
  if (!p.soundFor) return true;
  for (int i = 0; i < int(table.rows.size()); ++i) {
    const QString file = p.soundFor(i + 1, table.rows[i].Sound);
    // A row without a sound, or whose file is not there, is passed over and is no error;
    // exportTable makes the same test and gives that row its voice alone. A sound shared by ten
    // rows is decoded once.
    if (file.isEmpty() || !QFileInfo(file).isFile() || p.decoded.contains(file)) continue;
    wav::Pcm s;
    if (!decode(file, kRate, s, error)) return false;
    p.decoded.insert(file, s);
  }
  return true;
}

namespace {
// Three digits or more, because exportTable pads to three but does not cut longer numbers: row 7
// is 007.wav and row 1000 is 1000.wav. A user's own 7.wav or a001.wav does not match and stays in
// the folder.
const QRegularExpression& lineFileName() {
  static const QRegularExpression re(QStringLiteral("^[0-9]{3,}\\.wav$"));
  return re;
}

// Moves the set made in staging into dir in place of the earlier one: its numbered lines, all.wav
// and list.csv go first, so no line of the earlier take stays beside the new ones.
QString replaceSet(const QString& staging, const QString& dir) {
  QDir out(dir);
  const QStringList earlier = out.entryList(QDir::Files);
  // The removal has to be finished before the moves below, since QFile::rename does not overwrite
  // a file that already has the new name.
  for (const QString& name : earlier) {
    if (!lineFileName().match(name).hasMatch() && name != QLatin1String("all.wav") && name != QLatin1String("list.csv"))
      continue;
    if (!out.remove(name))
      return T("以前の書き出しの %1 を消せません").arg(QDir::toNativeSeparators(out.filePath(name)));
  }
  for (const QString& name : QDir(staging).entryList(QDir::Files)) {
    if (!QFile::rename(QDir(staging).filePath(name), out.filePath(name)))
      return T("%1 を置けません").arg(QDir::toNativeSeparators(out.filePath(name)));
  }
  // An empty text means success, as with wav::write, so callers test for a text that is not empty.
  return QString();
}
}  // namespace

// For callers that hold a whole voice, such as runCommandLine. exportFromDesk calls the other
// overload with a VoiceSynth it took beforehand on the window thread.
Result exportTable(const tapefile::Table& table, VoiceJTalk& voice, const VoiceSettings& settings, const Params& p,
                   const QString& outDir, const std::function<void(int, int)>& progress) {
  return exportTable(table, voice.synth(), settings, p, outDir, progress);
}

// Nothing but replaceSet touches the earlier set in outDir, so every return before it leaves that
// set as it was, and the staging folder is removed when its QTemporaryDir goes. A failure comes
// back with ok false and a reason in error, a cancellation with cancelled set and error empty.
// progress and the callbacks in params may be empty.
Result exportTable(const tapefile::Table& table, const VoiceSynth& voice, const VoiceSettings& settings,
                   const Params& params, const QString& outDir, const std::function<void(int, int)>& progress) {
  Result r;
  if (!QDir().mkpath(outDir)) {
    r.error = T("フォルダを作れません: %1").arg(QDir::toNativeSeparators(outDir));
    return r;
  }
  // The new set is made beside the old one, on the same disk, and moved in whole at the end.
  QTemporaryDir staging(QDir(outDir).filePath(QStringLiteral(".tarvel-export-XXXXXX")));
  if (!staging.isValid()) {
    r.error = T("フォルダに書き込めません: %1（%2）")
                  .arg(QDir::toNativeSeparators(outDir), staging.errorString());
    return r;
  }
  const QDir dir(staging.path());
  auto cancelled = [&params] { return params.cancelled && params.cancelled(); };
  // The error is cleared and the lines dropped so that a caller can tell a stop from a failure and
  // does not count rows that were never delivered.
  auto stop = [&r] {
    r.error.clear();
    r.cancelled = true;
    r.lines.clear();
    return r;
  };
  wav::Pcm all;
  all.rate = kRate;
  // A copy, since params is const: sounds first met in the loop are added here, so each file is
  // decoded at most once in a run.
  QMap<QString, wav::Pcm> sounds = params.decoded;
  const int total = int(table.rows.size());
  for (int i = 0; i < total; ++i) {
    const tapefile::TapeRec& row = table.rows[i];
    // The line: its sentences as the desk speaks them, one after another, each at the export's rate
    // whatever rate its synthesiser wrote.
    wav::Pcm line;
    line.rate = kRate;
    // A text that gives no sentences leaves line empty, but its file is still written, so file
    // numbers and row numbers stay in step.
    for (const QString& sentence : voice.spokenSentences(row.Text, settings)) {
      if (cancelled()) return stop();
      QString why;
      wav::Pcm part;
      if (!voice.synthesiseNow(settings, sentence, &why, params.cancelled)) {
        // synthesiseNow is given the same cancel check and may return false because of it; asking
        // again keeps a stop from being reported as an error.
        if (cancelled()) return stop();
        r.error = why;
        return r;
      }
      if (!wav::read(voice.cacheFile(settings, sentence), part, &why)) {
        r.error = why;
        return r;
      }
      // Mixing at line.frames() starts just past the last sample, so this appends: a sentence of
      // 24000 frames after one of 48000 makes 72000. The part is made mono and resampled first
      // because mixInto adds sample to sample and converts nothing.
      wav::mixInto(line, wav::resample(wav::toMono(part), kRate), line.frames());
    }
    const QString name = QStringLiteral("%1.wav").arg(i + 1, 3, 10, QLatin1Char('0'));
    if (const QString why = wav::write(dir.filePath(name), line); !why.isEmpty()) {
      r.error = why;
      return r;
    }

    // The pause goes before each row but the first, so all.wav neither begins nor ends with one:
    // three rows have two pauses.
    if (i > 0) wav::appendSilence(all, params.pauseMs);
    const QString soundFile = params.soundFor ? params.soundFor(i + 1, row.Sound) : QString();
    const qint64 start = all.frames();
    qint64 speechAt = start;
    // A sound file that is missing is left out, but one that is there and cannot be decoded ends
    // the export.
    if (!soundFile.isEmpty() && QFileInfo(soundFile).isFile()) {
      if (!sounds.contains(soundFile)) {
        wav::Pcm s;
        QString why;
        if (!decode(soundFile, kRate, s, &why)) {
          r.error = why;
          return r;
        }
        sounds.insert(soundFile, s);
      }
      const wav::Pcm& s = sounds[soundFile];
      // The sound goes into all and not into line, so the numbered file holds the voice alone.
      wav::mixInto(all, s, start);
      // Played to its end before the voice, or under the voice from its start.
      if (params.soundSynchronous) speechAt = start + s.frames();
    }
    wav::mixInto(all, line, speechAt);
    // The length is that of the voice without its sound, and the start is that of the voice, not
    // of the sound. Multiplying before dividing keeps the milliseconds that a division first would
    // lose.
    r.lines << Line{i + 1, row.Text, row.Step, row.Sound, line.ms(), speechAt * 1000 / kRate};
    if (progress) progress(i + 1, total);
  }
  // The last look at the cancel check: once all.wav is begun the run goes to its end, so a
  // cancellation cannot stop replaceSet between removing and moving.
  if (cancelled()) return stop();
  if (const QString why = wav::write(dir.filePath(QStringLiteral("all.wav")), all); !why.isEmpty()) {
    r.error = why;
    return r;
  }
  r.allMs = all.ms();
  // The leading U+FEFF becomes the UTF-8 byte order mark, by which spreadsheet programs recognise
  // the encoding of the Japanese text.
  QString csv = QStringLiteral("\xFEFFnumber,text,step,sound,ms,start_ms\r\n");
  for (const Line& l : r.lines)
    csv += QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
               .arg(l.number)
               .arg(csv::field(l.text))
               .arg(l.step)
               .arg(l.sound)
               .arg(l.ms)
               .arg(l.startMs);
  if (QString why; !safesave::write(dir.filePath(QStringLiteral("list.csv")), csv.toUtf8(), &why)) {
    r.error = T("list.csv を書き込めませんでした（%1）").arg(why);
    return r;
  }
  if (const QString why = replaceSet(staging.path(), outDir); !why.isEmpty()) {
    r.error = why;
    return r;
  }
  r.ok = true;
  return r;
}

// 012tp.csv gives 012yomi.csv in the same folder, and 012TP.CSV is accepted too. A name that does
// not end in tp.csv gives an empty text.
QString readingsFileFor(const QString& announcementFile) {
  const QFileInfo f(announcementFile);
  static const QRegularExpression re(QStringLiteral("^(.*)tp\\.csv$"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(f.fileName());
  if (!m.hasMatch()) return QString();
  return f.dir().filePath(m.captured(1) + QStringLiteral("yomi.csv"));
}

// Returns 0 when the set was written and 1 on a failure. The reason and the running count go to
// stderr and the closing summary to stdout, so the summary can be piped on its own.
int runCommandLine(const QString& route, const QString& outDir, int pauseMs) {
  auto err = [](const QString& why) {
    std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    return 1;
  };
  // The desk's settings as the settings file keeps them (defaults without one).
  IniFile ini;
  QFile in4(mdlIniIo::IniFileName());
  if (in4.open(QIODevice::ReadOnly)) ini::parse(in4.readAll(), ini);
  Params p;
  // A negative pause would make appendSilence shorten all.wav instead of lengthening it.
  p.pauseMs = std::max(0, pauseMs);
  // An option counts as chosen when its stored value is -1, here and for Option7_0 below.
  const bool always = ini.Sound.Option2_2 == -1;
  const std::array<QString, 4> files{ini.Sound.txtSelectSound3, ini.Sound.txtSelectSound4, ini.Sound.txtSelectSound5,
                                     ini.Sound.txtSelectSound6};
  // The flag and files are captured by value, so the function does not depend on ini. The row
  // position is ignored: the sound follows from the flag alone.
  p.soundFor = [always, files](int, int flag) { return mdlM_Tape::PreSound(always, int16_t(flag), files); };
  p.soundSynchronous = ini.Sound.Option7_0 == -1;
  using operation::routefiles::Kind;
  // An existing file wins; only when route names none is it looked up as a route in the
  // announcement folder.
  const bool isFile = QFileInfo(route).isFile();
  const QString file =
      isFile ? route : operation::routefiles::path(paths::withSeparator(ini.DataDir.TapeDir), Kind::Announcements, route);
  const tapefile::Table table = tapefile::read(file);
  if (!table.ok) return err(T("放送ファイル %1 を読めません").arg(QDir::toNativeSeparators(file)));
  auto voice = VoiceJTalk::create(appsettings::path());
  if (!voice) return err(T("音声合成（open_jtalk、辞書、声）が使えません"));
  // The route's own readings, as the desk loads them with its announcements: NNNyomi.csv beside
  // NNNtp.csv.
  voice->SetRouteReadings(routereadings::read(readingsFileFor(file)));
  // On a terminal the count is rewritten in place; into a log or a pipe it is a line a step.
  const bool terminal = isatty(fileno(stderr)) != 0;
  const Result r = exportTable(table, *voice, voice->settings(), p, outDir, [terminal](int done, int total) {
    if (terminal)
      std::fprintf(stderr, "\r\x1b[K%d / %d", done, total);
    else
      std::fprintf(stderr, "%d / %d\n", done, total);
    std::fflush(stderr);
  });
  // Ends the line that was being rewritten, so an error or the summary starts on a line of its
  // own.
  if (terminal) std::fputc('\n', stderr);
  if (!r.ok) return err(r.error);
  std::printf("%s\n", T("%1 行を %2 に書き出しました（all.wav %3 ms）")
                          .arg(r.lines.size())
                          .arg(QDir::toNativeSeparators(outDir))
                          .arg(r.allMs)
                          .toLocal8Bit()
                          .constData());
  return 0;
}

// Runs on the window thread and returns only after the worker has ended, while a local event loop
// keeps the windows alive. The worker uses this function's locals by reference, so no path may
// leave between starting it and waiting for it.
void exportFromDesk(QWidget* owner, VoiceJTalk& voice, const VoiceSettings& settings) {
  const QString title = T("放送を書き出す");
  const int count = mdlM_Tape::GetTapeCount();
  if (count == 0) {
    MsgBox(T("系統を設定してから書き出してください（放送ファイルが読まれていません）。"), mb::Exclamation,
           title);
    return;
  }
  const auto s = appsettings::open();
  QDialog dlg(owner);
  dlg.setWindowTitle(title);
  auto* form = new QFormLayout(&dlg);
  auto* folder = new QLineEdit(s->value(QStringLiteral("announcements/folder"), QDir::homePath()).toString(), &dlg);
  auto* browse = new QPushButton(T("参照..."), &dlg);
  QObject::connect(browse, &QPushButton::clicked, &dlg, [&] {
    const QString d = QFileDialog::getExistingDirectory(&dlg, T("書き出し先のフォルダ"), folder->text());
    if (!d.isEmpty()) folder->setText(QDir::toNativeSeparators(d));
  });
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder, 1);
  folderRow->addWidget(browse);
  auto* pause = new QSpinBox(&dlg);
  pause->setRange(0, 60000);
  pause->setSingleStep(100);
  pause->setSuffix(T(" ミリ秒"));
  pause->setValue(s->value(QStringLiteral("announcements/pauseMs"), 1000).toInt());
  form->addRow(T("書き出し先:"), folderRow);
  form->addRow(T("all.wav の行の間:"), pause);
  form->addRow(new QLabel(
      T("%1 行を 001.wav からの番号付きファイル、list.csv、all.wav に書き出します。\n"
                     "フォルダに前の書き出しがあれば、すべて書き終えたときに新しいものと入れ替えます。")
          .arg(count),
      &dlg));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Ok)->setText(T("書き出す"));
  buttons->button(QDialogButtonBox::Cancel)->setText(T("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  form->addRow(buttons);
  // Cancel and a blank folder both end here with nothing stored. Past this point the folder and
  // pause are remembered even if the export then fails.
  if (dlg.exec() != QDialog::Accepted || folder->text().trimmed().isEmpty()) return;
  const QString dir = QDir::fromNativeSeparators(folder->text().trimmed());
  s->setValue(QStringLiteral("announcements/folder"), folder->text().trimmed());
  s->setValue(QStringLiteral("announcements/pauseMs"), pause->value());
  // A snapshot of the desk's rows, so the worker reads its own table and not mdlM_Tape. The desk
  // counts rows from 1, the table from 0.
  tapefile::Table table;
  table.ok = true;
  table.count = count;
  for (int i = 1; i <= count; ++i)
    table.rows.push_back({mdlM_Tape::GetTapeText(i), mdlM_Tape::GetTapeStep(i), mdlM_Tape::GetTapeSound(i)});
  Params p;
  p.pauseMs = s->value(QStringLiteral("announcements/pauseMs"), 1000).toInt();
  // Everything the worker needs is taken here, on this thread: the sounds chosen for the rows (the
  // options are read through the options dialog's controls) and decoded, and a copy of the voice's
  // synthesis, so the desk may go on speaking meanwhile.
  QStringList soundFiles;
  for (int i = 1; i <= count; ++i) soundFiles << mdlM_Tape::PreSoundFor(i);
  // Position 1 is the first entry of the list; value() gives an empty text, meaning no sound, for
  // a position outside it.
  p.soundFor = [soundFiles](int position, int) { return soundFiles.value(position - 1); };
  p.soundSynchronous = mdlM_Tape::PreSoundSynchronous();
  if (QString why; !decodeSounds(table, p, &why)) {
    MsgBox(T("書き出せませんでした。") + QStringLiteral("\r\n") + why, mb::Exclamation, title);
    return;
  }
  // Atomic because the window thread sets it while the worker reads it through p.cancelled.
  std::atomic<bool> cancel{false};
  p.cancelled = [&cancel] { return cancel.load(); };
  const VoiceSynth synth = voice.synth();

  QProgressDialog progress(T("放送を書き出しています..."), T("中止"), 0, count, owner);
  progress.setWindowTitle(title);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  // Without these two settings the dialog would reset and close itself when the count reaches its
  // maximum, while all.wav and list.csv are still being written.
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  // This only raises the flag; the worker notices it at its next check, and the loop below keeps
  // running until the thread has finished.
  QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
    cancel = true;
    progress.setLabelText(T("中止しています..."));
  });
  Result r;
  QEventLoop loop;
  // The lines are synthesised one after another on a worker, so the windows (and a frame export
  // running meanwhile) go on; the count comes back by queued calls.
  std::unique_ptr<QThread> worker(QThread::create([&, settings] {
    // r is written on the worker and read here only after wait(), so it needs no lock. The
    // progress callback also runs on the worker, and a widget may be touched only from its own
    // thread, hence the queued call.
    r = exportTable(table, synth, settings, p, dir, [&progress](int done, int) {
      QMetaObject::invokeMethod(&progress, [&progress, done] { progress.setValue(done); }, Qt::QueuedConnection);
    });
  }));
  // Queued, so a worker that finishes before loop.exec() is entered still ends the loop: the quit
  // waits as an event. Called directly at that moment it would have no effect and the loop would
  // not return.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  loop.exec();
  // finished is emitted shortly before the thread has really ended, and a QThread must not be
  // destroyed while running.
  worker->wait();
  progress.close();
  if (r.ok)
    MsgBox(T("%1 行を書き出しました。").arg(r.lines.size()) + QStringLiteral("\r\n") + QDir::toNativeSeparators(dir),
           mb::Information, title);
  else if (r.cancelled)
    MsgBox(T("書き出しを中止しました。フォルダは書き出しの前のままです。") + QStringLiteral("\r\n") +
               QDir::toNativeSeparators(dir),
           mb::Information, title);
  else
    MsgBox(T("書き出せませんでした。") + QStringLiteral("\r\n") + r.error, mb::Exclamation, title);
}
}  // namespace annexport
