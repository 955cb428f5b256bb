// The fare board simulator: the board is the first window; the rest follows from its load.
// Without options it is the board and its panel; the options of the features beyond the board are
// listed by "584 --help".
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "forms.h"
#include "import/GtfsImportDialog.h"
#include "platform/Window.h"

namespace {
// Options that do their work and end without showing a window: they run on any terminal, also
// without a display.
bool headless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "-h" || a == "--help" || a == "--export-announcements") return true;
  }
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (headless(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvel"));
  app.setQuitOnLastWindowClosed(false);
  // The program speaks Japanese whatever the desktop's language: so do Qt's own dialogs and buttons.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTranslator qtJapanese;
  if (qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtJapanese);

  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral("Tarvel 運賃表示器シミュレーター"));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("このヘルプを表示します。"));
  cli.addOption(help);
  // The features' options go here, each with its Japanese description.
  if (!cli.parse(app.arguments())) {
    std::fprintf(stderr, "%s\n", qPrintable(cli.errorText()));
    std::fputs(qPrintable(cli.helpText()), stderr);
    return 2;
  }
  if (cli.isSet(help)) {
    std::fputs(qPrintable(cli.helpText()), stdout);
    return 0;
  }

  win::installWidgetMsgBox();
  Forms::StartUp();
  // The features beyond the board install themselves here (their panel-menu entries, their windows).
  gtfsimport::installPanelMenu();
  return app.exec();
}
