// The fare board simulator: the board is the first window; the rest follows from its load.
// Without options it is the board and its panel; the options of the features beyond the board are
// listed by "584 --help".
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "export/AnnouncementExport.h"
#include "capture/CaptureView.h"
#include "forms.h"
#include "import/GtfsImportDialog.h"
#include "lcd/LcdBoard.h"
#include "platform/AppIcon.h"
#include "platform/Fonts.h"
#include "platform/HomeStart.h"
#include "platform/SafeSave.h"
#include "platform/Window.h"
#include "remote/Remote.h"

namespace {
// Options that do their work and end without showing a window: they run on any terminal, also
// without a display.
bool headless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "-h" || a == "--help" || a == "-v" || a == "--version" || a == "--export-announcements") return true;
  }
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (headless(argc, argv))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  else
    preloadFontConfiguration();
  // The board changes in small pieces: a strip of the stop name many times a second, a few fare
  // cells a step. Through X shared memory each such paint first waits for the X server to finish
  // reading the last one (a round trip per frame); without it the changed pixels go out with the
  // request stream and nothing waits. A variable already set is left as it is.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  safesave::ignoreFileSizeSignal();  // a full file-size limit is a failed save, not the program's end
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvel"));
  app.setApplicationVersion(QStringLiteral(TARVEL_VERSION));
  app.setDesktopFileName(QStringLiteral("org.tarvel.Tarvel"));
  app.setWindowIcon(appicon::icon());
  app.setQuitOnLastWindowClosed(false);
  // The program speaks Japanese whatever the desktop's language: so do Qt's own dialogs and buttons.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTranslator qtJapanese;
  if (qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtJapanese);

  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral(
      "Tarvel 運賃表示器シミュレーター\n\n"
      "集中操作盤のキー（どのボタンにフォーカスがあっても、そのボタンが使えるときだけ）:\n"
      "  0〜9 テンキー   R 系統   S 区間   Enter リセット\n"
      "  → PageDown データ送り   ← PageUp データ戻し\n"
      "  C 表示消去   N 深夜料金   F5 F6 F7 バックライト OFF ON1 ON2\n"
      "  + 放送の送り   - 放送の戻し   * 放送の■（テンキーの + - * も）"));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("このヘルプを表示します。"));
  cli.addOption(help);
  cli.addVersionOption();
  // The features' options go here, each with its Japanese description.
  const QCommandLineOption remotePort(
      QStringLiteral("remote-port"),
      QStringLiteral("この回だけローカルサーバー（リモート操作盤とイベント配信）をポート N で開きます。"
                     "この PC からのみ接続でき、アクセスキーは不要です。設定には保存しません。"),
      QStringLiteral("N"));
  cli.addOption(remotePort);
  const QCommandLineOption exportAnnouncements(
      QStringLiteral("export-announcements"),
      QStringLiteral("系統 ROUTE の放送（放送フォルダの ROUTEtp.csv、または tp.csv ファイルの場所）を音声にして "
                     "OUTDIR に書き出します（001.wav…、list.csv、all.wav）。"),
      QStringLiteral("ROUTE"));
  cli.addOption(exportAnnouncements);
  const QCommandLineOption pause(QStringLiteral("pause"),
                                 QStringLiteral("all.wav の行と行の間の無音（ミリ秒、既定 1000）。"),
                                 QStringLiteral("MS"), QStringLiteral("1000"));
  cli.addOption(pause);
  const QCommandLineOption dataDir(
      QStringLiteral("data"),
      QStringLiteral("設定（584.in4、584.ini）と路線データをフォルダー DIR に置きます（持ち運び用・試験用。"
                     "環境変数 TARVEL_DATA_DIR でも指定できます）。"),
      QStringLiteral("DIR"));
  cli.addOption(dataDir);
  cli.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("--export-announcements の書き出し先のフォルダ。"),
                            QStringLiteral("[OUTDIR]"));
  if (!cli.parse(app.arguments())) {
    std::fprintf(stderr, "%s\n", qPrintable(cli.errorText()));
    std::fputs(qPrintable(cli.helpText()), stderr);
    return 2;
  }
  if (cli.isSet(help)) {
    std::fputs(qPrintable(cli.helpText()), stdout);
    return 0;
  }
  if (cli.isSet(QStringLiteral("version"))) {
    std::fprintf(stdout, "584 %s\n", TARVEL_VERSION);
    return 0;
  }
  // Where the settings and the routes are: the user's folders, a copy's own folder, or --data DIR.
  const home::Folders folders = home::decideForProgram(cli.value(dataDir));
  home::use(folders);
  if (cli.isSet(exportAnnouncements)) {
    if (cli.positionalArguments().size() != 1) {
      std::fputs("使い方: 584 --export-announcements ROUTE OUTDIR [--pause MS]\n", stderr);
      return 2;
    }
    // A pause that is not a number of milliseconds is refused, not read as none.
    bool ok = false;
    const int pauseMs = cli.value(pause).toInt(&ok);
    if (!ok || pauseMs < 0 || pauseMs > 600000) {
      std::fprintf(stderr, "--pause: 0 から 600000 までのミリ秒を指定してください\n");
      return 2;
    }
    return annexport::runCommandLine(cli.value(exportAnnouncements), cli.positionalArguments().first(), pauseMs);
  }
  // Only the export takes an argument of its own: anything else on the line is a mistake, said at once.
  if (!cli.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "584: 使えない引数です: %s\n", qPrintable(cli.positionalArguments().join(QLatin1Char(' '))));
    std::fputs(qPrintable(cli.helpText()), stderr);
    return 2;
  }

  int runPort = 0;
  if (cli.isSet(remotePort)) {
    bool ok = false;
    runPort = cli.value(remotePort).toInt(&ok);
    if (!ok || runPort < 1 || runPort > 65535) {
      std::fprintf(stderr, "--remote-port: 1 から 65535 までのポート番号を指定してください\n");
      return 2;
    }
  }

  win::installWidgetMsgBox();
  const auto instance = home::lockOrLeave(folders, &Forms::raiseWindows);
  if (!instance) return 1;
  home::enterDataFolder(folders);
  Forms::StartUp();
  // The features beyond the board install themselves here (their panel-menu entries, their windows).
  capture::install();
  if (!remote::install(runPort))
    std::fprintf(stderr, "--remote-port: ポート %d でサーバーを開始できません: %s\n", runPort,
                 qPrintable(remote::Service::instance().status()));
  lcd::install();
  gtfsimport::installPanelMenu();
  return app.exec();
}
