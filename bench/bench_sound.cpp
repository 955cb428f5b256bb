// Time from "送り" to the first buffer of the announcement leaving the pipeline: warm (the route's
// announcements already synthesised) and cold (the route set a moment before, nothing synthesised).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "forms.h"
#include "panel/frmCtl.h"
#include "audio/Mci.h"
#include "platform/ShiftJis.h"
#include "settings/frmOption.h"
#include "sound/VoiceJTalk.h"
#include "sound/mdlM_Tape.h"
#include "operation/RouteFiles.h"

namespace {
// A route's announcements and readings from folder, named as route setting names them.
mdlM_Tape::Load loadRoute(const QString& folder, const QString& route) {
  return mdlM_Tape::LoadTapeData(operation::routefiles::path(folder, operation::routefiles::Kind::Announcements, route),
                                 operation::routefiles::path(folder, operation::routefiles::Kind::Readings, route));
}
}  // namespace

namespace {
qint64 steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

VoiceJTalk* voice() { return static_cast<VoiceJTalk*>(mdlM_Tape::Voice()); }

bool pumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(200);
  }
  return done();
}

void writeRoute(const QString& file, int round, int rows) {
  static const char* stops[] = {"市役所前", "本町三丁目", "中央図書館", "県立病院前",
                                "南小学校", "東公園",     "文化会館",   "終点、駅前"};
  QString text;
  for (int i = 0; i < rows; ++i)
    // Every first sentence new, so a cold press really finds nothing synthesised.
    text += QStringLiteral("次は、%1、%2番のりばです。お降りの方はお知らせください。,0,0\r\n")
                .arg(QString::fromUtf8(stops[i % 8]))
                .arg(round * 100 + i);
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(sjis::encode(text));
}

// Milliseconds from the button to the first buffer at the sink, -1 when none came.
double pressNext() {
  const qint64 t0 = steadyNs();
  Forms::frmCtl().cmdTapeNext_Click();
  if (!pumpUntil([&] { return voice()->firstBufferNs() > t0; }, 10000)) return -1;
  const double ms = (voice()->firstBufferNs() - t0) / 1e6;
  mdlM_Tape::TapeStop();
  return ms;
}

void report(const char* name, std::vector<double> v, double goal) {
  std::sort(v.begin(), v.end());
  const double median = v[v.size() / 2];
  std::printf("%-5s n=%zu  min %.1f ms  median %.1f ms  max %.1f ms  (goal < %.0f ms: %s)\n", name, v.size(), v.front(),
              median, v.back(), goal, median < goal ? "met" : "NOT met");
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  mci::setAudioSink(QStringLiteral("fakesink sync=true"));
  mdlM_Tape::setVoiceFactory([&dir]() -> std::unique_ptr<VoiceEngine> {
    return VoiceJTalk::create(dir.filePath(QStringLiteral("bench.voice.ini")), dir.filePath(QStringLiteral("cache")));
  });
  Forms::frmCtl();
  mdlM_Tape::InitVoice();
  if (!voice()) {
    std::printf("bench_sound: Open JTalk is not installed; nothing measured\n");
    Forms::destroyAll();
    return 0;
  }
  Forms::frmOption().txtSelectSound[3]->clear();  // the announcement alone, no sound before it
  const QString folder = dir.path() + QLatin1Char('/');
  constexpr int kRows = 8, kRounds = 7;

  std::vector<double> warm, cold;
  for (int round = 0; round < kRounds; ++round) {
    writeRoute(folder + QStringLiteral("%1tp.csv").arg(round), round, kRows);
    loadRoute(folder, QString::number(round));
    const double c = pressNext();  // pressed at once: row 1 is still being synthesised
    if (c >= 0) cold.push_back(c);
    pumpUntil([] { return voice()->runningSyntheses() == 0; }, 60000);
    for (int i = 1; i < kRows; ++i) {
      const double w = pressNext();
      if (w >= 0) warm.push_back(w);
    }
  }
  if (warm.empty() || cold.empty()) {
    std::printf("bench_sound: no audio came out\n");
    Forms::destroyAll();
    return 1;
  }
  std::printf("bench_sound: \"送り\" to the first announcement buffer at the sink (%d cores)\n",
              QThread::idealThreadCount());
  report("warm", warm, 50);
  report("cold", cold, 400);
  std::fflush(stdout);
  mdlM_Tape::ReleaseVoice();
  Forms::destroyAll();  // the windows go before the application object
  return 0;
}
