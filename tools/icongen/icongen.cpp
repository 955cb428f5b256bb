// icongen OUTDIR: writes the program's icon as OUTDIR/tarvel.svg and OUTDIR/<size>/tarvel.png for
// the sizes of the desktop's icon theme, from the shapes the windows' icon is drawn with.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "platform/AppIcon.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: icongen OUTDIR\n", stderr);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  QFile svg(out.filePath(QStringLiteral("tarvel.svg")));
  if (!out.mkpath(QStringLiteral(".")) || !svg.open(QIODevice::WriteOnly) || svg.write(appicon::svg()) < 0) {
    std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(svg.fileName()));
    return 1;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString dir = out.filePath(QStringLiteral("%1x%1").arg(size));
    if (!QDir().mkpath(dir) || !appicon::image(size).save(dir + QStringLiteral("/tarvel.png"))) {
      std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
