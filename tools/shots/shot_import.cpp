// Picture of the import dialog "GTFSから取り込み" for docs/: the sample feed read, route 川57's
// pattern chosen, its stops and fare table shown; nothing is written.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "import/GtfsImportDialog.h"
#include "platform/ImageFile.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: shot_import FEED OUT.png\n");
    return 2;
  }
  GtfsImportDialog dlg;
  dlg.show();
  QEventLoop wait;
  QObject::connect(&dlg, &GtfsImportDialog::loaded, &wait, &QEventLoop::quit);
  QTimer::singleShot(30000, &wait, &QEventLoop::quit);
  dlg.openFeed(QString::fromLocal8Bit(argv[1]));
  wait.exec();
  if (!dlg.choose(QStringLiteral("21000-0-平日（月～金）-001"))) {
    std::fprintf(stderr, "shot_import: the feed has no route 川57\n");
    return 1;
  }
  for (int i = 0; i < 20; ++i) app.processEvents();
  const QString out = QString::fromLocal8Bit(argv[2]);
  if (!saveImageFile(dlg.grab().toImage(), out)) {
    std::fprintf(stderr, "shot_import: cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  return 0;
}
