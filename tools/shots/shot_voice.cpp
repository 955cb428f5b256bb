// Picture of the voice adjustment dialog "音声の調節" for docs/, with the engine's default
// settings and its reading table; nothing is spoken.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/ImageFile.h"
#include "sound/VoiceDialog.h"
#include "sound/VoiceJTalk.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/voice-dialog.png");
  QTemporaryDir dir;
  auto engine = VoiceJTalk::create(dir.filePath(QStringLiteral("shot.voice.ini")), dir.filePath(QStringLiteral("c")));
  if (!engine) {
    std::fprintf(stderr, "shot_voice: Open JTalk is not installed\n");
    return 1;
  }
  VoiceDialog dlg(*engine);
  dlg.setWindowTitle(QStringLiteral("音声の調節"));
  dlg.show();
  app.processEvents();
  QString why;
  if (!saveImageFile(dlg.grab().toImage(), out, "PNG", &why)) {
    std::fprintf(stderr, "shot_voice: cannot write %s: %s\n", qPrintable(out), qPrintable(why));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  return 0;
}
