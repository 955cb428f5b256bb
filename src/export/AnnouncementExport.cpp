// The announcement export: synthesis through the voice's cache, the sounds before the lines decoded
// by the sound engine, and the files written whole.
#include "export/AnnouncementExport.h"
#include "operation/RouteFiles.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <cstdio>

#include "platform/AppSettings.h"
#include "platform/CsvField.h"
#include "audio/Engine.h"
#include "audio/MidiRender.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "settings/IniRecords.h"
#include "settings/mdlIniIo.h"
#include "sound/mdlM_Tape.h"

namespace annexport {
namespace {
bool isMidi(const QString& file) {
  const QString s = QFileInfo(file).suffix().toLower();
  return s == QLatin1String("mid") || s == QLatin1String("midi");
}
}  // namespace

bool decode(const QString& file, int rate, wav::Pcm& out, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!QFileInfo(file).isFile()) return fail(QStringLiteral("%1 がありません").arg(file));
  if (isMidi(file)) {
    // Rendered with its tempo map by the synthesiser that plays it, then read as any wave file.
    const QString font = paths::generalMidiSoundFont();
    if (font.isEmpty()) return fail(QStringLiteral("MIDI の音色（General MIDI サウンドフォント）がありません"));
    QString why;
    const QByteArray rendered = midirender::renderWav(file, font, &why);
    if (rendered.isEmpty()) return fail(QStringLiteral("%1 を読めません（%2）").arg(file, why));
    QTemporaryFile wave(QDir::tempPath() + QStringLiteral("/tarvel-midi-XXXXXX.wav"));
    if (!wave.open() || wave.write(rendered) != rendered.size() || !wave.flush())
      return fail(QStringLiteral("一時ファイルに書き込めません（%1）").arg(wave.errorString()));
    return decode(wave.fileName(), rate, out, error);
  }
  audio::Engine* engine = audio::engine();
  if (!engine) {
    const QString why = audio::engineError();
    return fail(why.isEmpty() ? QStringLiteral("GStreamer を使えません")
                              : QStringLiteral("GStreamer を使えません（%1）").arg(why));
  }
  QVector<qint16> samples;
  if (!engine->decode(file, rate, samples, error)) return false;
  out = wav::Pcm();
  out.rate = rate;
  out.channels = 1;
  out.samples = std::move(samples);
  return true;
}

Result exportTable(const tapefile::Table& table, VoiceJTalk& voice, const VoiceSettings& settings, const Params& p,
                   const QString& outDir, const std::function<void(int, int)>& progress) {
  Result r;
  QDir dir(outDir);
  if (!QDir().mkpath(outDir)) {
    r.error = QStringLiteral("フォルダを作れません: %1").arg(QDir::toNativeSeparators(outDir));
    return r;
  }
  wav::Pcm all;
  bool allStarted = false;
  QMap<QString, wav::Pcm> sounds;  // decoded once each
  const int total = int(table.rows.size());
  for (int i = 0; i < total; ++i) {
    const tapefile::TapeRec& row = table.rows[i];
    // The line: its sentences as the desk speaks them, one after another.
    wav::Pcm line;
    bool lineStarted = false;
    for (const QString& sentence : VoiceJTalk::sentences(VoiceJTalk::applyReadings(row.Text, settings.readings))) {
      QString why;
      wav::Pcm part;
      if (!voice.synthesiseNow(settings, sentence, &why) ||
          !wav::read(voice.cacheFile(settings, sentence), part, &why)) {
        r.error = why;
        return r;
      }
      part = wav::toMono(part);
      if (!lineStarted) {
        line = part;
        lineStarted = true;
      } else {
        wav::mixInto(line, part, line.frames());
      }
    }
    if (!lineStarted) line.rate = allStarted ? all.rate : 48000;
    const QString name = QStringLiteral("%1.wav").arg(i + 1, 3, 10, QLatin1Char('0'));
    if (const QString why = wav::write(dir.filePath(name), line); !why.isEmpty()) {
      r.error = why;
      return r;
    }
    r.lines << Line{i + 1, row.Text, row.Step, row.Sound, line.ms()};

    if (!allStarted) {
      all.rate = line.rate;
      allStarted = true;
    } else {
      wav::appendSilence(all, p.pauseMs);
    }
    const QString soundFile = p.soundFor ? p.soundFor(i + 1, row.Sound) : QString();
    const qint64 start = all.frames();
    qint64 speechAt = start;
    if (!soundFile.isEmpty() && QFileInfo(soundFile).isFile()) {
      if (!sounds.contains(soundFile)) {
        wav::Pcm s;
        QString why;
        if (!decode(soundFile, all.rate, s, &why)) {
          r.error = why;
          return r;
        }
        sounds.insert(soundFile, s);
      }
      const wav::Pcm& s = sounds[soundFile];
      wav::mixInto(all, s, start);
      // Played to its end before the voice, or under the voice from its start.
      if (p.soundSynchronous) speechAt = start + s.frames();
    }
    wav::mixInto(all, line, speechAt);
    r.lines.last().startMs = speechAt * 1000 / all.rate;
    if (progress) progress(i + 1, total);
  }
  if (const QString why = wav::write(dir.filePath(QStringLiteral("all.wav")), all); !why.isEmpty()) {
    r.error = why;
    return r;
  }
  r.allMs = all.ms();
  QString csv = QStringLiteral("\xFEFFnumber,text,step,sound,ms,start_ms\r\n");
  for (const Line& l : r.lines)
    csv +=
        QStringLiteral("%1,%2,%3,%4,%5,%6\r\n").arg(l.number).arg(csv::field(l.text)).arg(l.step).arg(l.sound).arg(l.ms).arg(l.startMs);
  if (QString why; !safesave::write(dir.filePath(QStringLiteral("list.csv")), csv.toUtf8(), &why)) {
    r.error = QStringLiteral("list.csv を書き込めませんでした（%1）").arg(why);
    return r;
  }
  r.ok = true;
  return r;
}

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
  p.pauseMs = std::max(0, pauseMs);
  const bool always = ini.Sound.Option2_2 == -1;
  const std::array<QString, 4> files{ini.Sound.txtSelectSound3, ini.Sound.txtSelectSound4, ini.Sound.txtSelectSound5,
                                     ini.Sound.txtSelectSound6};
  p.soundFor = [always, files](int, int flag) { return mdlM_Tape::PreSound(always, int16_t(flag), files); };
  p.soundSynchronous = ini.Sound.Option7_0 == -1;
  const QString file =
      QFileInfo(route).isFile()
          ? route
          : operation::routefiles::path(paths::withSeparator(ini.DataDir.TapeDir), operation::routefiles::Kind::Announcements, route);
  const tapefile::Table table = tapefile::read(file);
  if (!table.ok) return err(QStringLiteral("放送ファイル %1 を読めません").arg(QDir::toNativeSeparators(file)));
  auto voice = VoiceJTalk::create(appsettings::path());
  if (!voice) return err(QStringLiteral("音声合成（open_jtalk、辞書、声）が使えません"));
  const Result r = exportTable(table, *voice, voice->settings(), p, outDir, [](int done, int total) {
    std::fprintf(stderr, "\r%d / %d", done, total);
    std::fflush(stderr);
  });
  std::fputc('\n', stderr);
  if (!r.ok) return err(r.error);
  std::printf("%s\n", QStringLiteral("%1 行を %2 に書き出しました（all.wav %3 ms）")
                          .arg(r.lines.size())
                          .arg(QDir::toNativeSeparators(outDir))
                          .arg(r.allMs)
                          .toLocal8Bit()
                          .constData());
  return 0;
}

void exportFromDesk(QWidget* owner, VoiceJTalk& voice, const VoiceSettings& settings) {
  const QString title = QStringLiteral("放送を書き出す");
  const int count = mdlM_Tape::GetTapeCount();
  if (count == 0) {
    MsgBox(QStringLiteral("系統を設定してから書き出してください（放送ファイルが読まれていません）。"), mb::Exclamation,
           title);
    return;
  }
  const auto s = appsettings::open();
  QDialog dlg(owner);
  dlg.setWindowTitle(title);
  auto* form = new QFormLayout(&dlg);
  auto* folder = new QLineEdit(s->value(QStringLiteral("announcements/folder"), QDir::homePath()).toString(), &dlg);
  auto* browse = new QPushButton(QStringLiteral("参照..."), &dlg);
  QObject::connect(browse, &QPushButton::clicked, &dlg, [&] {
    const QString d = QFileDialog::getExistingDirectory(&dlg, QStringLiteral("書き出し先のフォルダ"), folder->text());
    if (!d.isEmpty()) folder->setText(QDir::toNativeSeparators(d));
  });
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder, 1);
  folderRow->addWidget(browse);
  auto* pause = new QSpinBox(&dlg);
  pause->setRange(0, 60000);
  pause->setSingleStep(100);
  pause->setSuffix(QStringLiteral(" ミリ秒"));
  pause->setValue(s->value(QStringLiteral("announcements/pauseMs"), 1000).toInt());
  form->addRow(QStringLiteral("書き出し先:"), folderRow);
  form->addRow(QStringLiteral("all.wav の行の間:"), pause);
  form->addRow(new QLabel(
      QStringLiteral("%1 行を 001.wav からの番号付きファイル、list.csv、all.wav に書き出します。").arg(count), &dlg));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("書き出す"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  form->addRow(buttons);
  if (dlg.exec() != QDialog::Accepted || folder->text().trimmed().isEmpty()) return;
  const QString dir = QDir::fromNativeSeparators(folder->text().trimmed());
  s->setValue(QStringLiteral("announcements/folder"), folder->text().trimmed());
  s->setValue(QStringLiteral("announcements/pauseMs"), pause->value());
  tapefile::Table table;
  table.ok = true;
  table.count = count;
  for (int i = 1; i <= count; ++i)
    table.rows.push_back({mdlM_Tape::GetTapeText(i), mdlM_Tape::GetTapeStep(i), mdlM_Tape::GetTapeSound(i)});
  Params p;
  p.pauseMs = s->value(QStringLiteral("announcements/pauseMs"), 1000).toInt();
  p.soundFor = [](int position, int) { return mdlM_Tape::PreSoundFor(position); };
  p.soundSynchronous = mdlM_Tape::PreSoundSynchronous();
  QProgressDialog progress(QStringLiteral("放送を書き出しています..."), QString(), 0, count, owner);
  progress.setWindowTitle(title);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  const Result r = exportTable(table, voice, settings, p, dir, [&](int done, int) {
    progress.setValue(done);
    QCoreApplication::processEvents();
  });
  if (r.ok)
    MsgBox(QStringLiteral("%1 行を書き出しました。\r\n%2").arg(r.lines.size()).arg(QDir::toNativeSeparators(dir)),
           mb::Information, title);
  else
    MsgBox(QStringLiteral("書き出せませんでした。\r\n") + r.error, mb::Exclamation, title);
}
}  // namespace annexport
