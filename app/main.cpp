// The fare board simulator: the board is the first window; the rest follows from its load.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "forms.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvel"));
  app.setQuitOnLastWindowClosed(false);
  // The program speaks Japanese whatever the desktop's language: so do Qt's own dialogs and buttons.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTranslator qtJapanese;
  if (qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtJapanese);
  win::installWidgetMsgBox();
  Forms::StartUp();
  return app.exec();
}
