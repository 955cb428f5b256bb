// Pictures of the options dialog for the documentation: each of its six pages, and the sound page's
// second sub-page. Usage: shot_options [docs folder]   (default docs, relative to the working folder)
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

#include "board/Form1.h"
#include "forms.h"
#include "platform/Clock.h"
#include "platform/ImageFile.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir docs(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
  clk::setNow([] { return QDateTime(QDate(2024, 4, 1), QTime(8, 15, 0)); });
  mdlIniIo::setIniFileNameForTests(docs.filePath(QStringLiteral("no-settings-for-pictures")));
  Forms::Form1().Form_Load();
  frmOption& o = Forms::frmOption();
  // Page 5 with its frames in view, as after ticking the preview switch.
  setChk(o.chkUseSeiriPrev, 1);
  o.show();
  bool ok = true;
  auto shoot = [&](const QString& name) {
    QApplication::processEvents();
    const QString path = docs.filePath(name);
    QString why;
    const bool saved = saveImageFile(o.grab().toImage(), path, "PNG", &why);
    if (saved)
      std::printf("wrote %s\n", qPrintable(path));
    else
      std::fprintf(stderr, "could not write %s: %s\n", qPrintable(path), qPrintable(why));
    ok &= saved;
  };
  for (int i = 0; i < 6; ++i) {
    o.Option1[i]->click();
    shoot(QStringLiteral("options-page%1.png").arg(i));
  }
  o.Option1[4]->click();
  o.Option5[0]->click();
  shoot(QStringLiteral("options-page4-announcement.png"));
  Forms::destroyAll();
  return ok ? 0 : 1;
}
