// The fare board simulator: the board is the first window; the rest follows from its load.
// Without options it is the board and its panel; the options of the features beyond the board are
// listed by "584 --help".
#include <QApplication>
#include <algorithm>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

#include "export/AnnouncementExport.h"
#include "capture/CaptureView.h"
#include "forms.h"
#include "import/GtfsImportDialog.h"
#include "lcd/LcdBoard.h"
#include "live/Follower.h"
#include "platform/AppIcon.h"
#include "platform/Fonts.h"
#include "platform/HomeStart.h"
#include "platform/Language.h"
#include "platform/SafeSave.h"
#include "platform/Window.h"
#include "record/Recorder.h"
#include "remote/Remote.h"

namespace {
// The help and the messages of the command line in the language of the windows (--lang, else the
// desktop's language; translations/tarvel_en.ts), Japanese being the source.
QString T(const char* japanese) { return QCoreApplication::translate("CommandLine", japanese); }

// Options that do their work and end without showing a window: they run on any terminal, also
// without a display.
bool headless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    if (a == "-h" || a == "--help" || a == "-v" || a == "--version" || a == "--export-announcements" ||
        a == "--record")
      return true;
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
  // Japanese unless English is asked for (--lang en) or, without --lang, the desktop's language is
  // English; chosen before any window is made.
  language::install(app, language::wantsEnglish(language::fromArguments(argc, argv)));

  QCommandLineParser cli;
  cli.setApplicationDescription(T(
      "Tarvel 運賃表示器シミュレーター\n\n"
      "集中操作盤のキー（どのボタンにフォーカスがあっても、そのボタンが使えるときだけ）:\n"
      "  0〜9 テンキー   R 系統   S 区間   Enter リセット\n"
      "  → PageDown データ送り   ← PageUp データ戻し\n"
      "  C 表示消去   N 深夜料金   F5 F6 F7 バックライト OFF ON1 ON2\n"
      "  + 放送の送り   - 放送の戻し   * 放送の■（テンキーの + - * も）\n"
      "  M まもなく   T ただいま停車（液晶表示器の案内、運賃表示器にフォーカスがあるときも）"));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                T("このヘルプを表示します。"));
  cli.addOption(help);
  cli.addVersionOption();
  // The features' options go here, each with its Japanese description.
  const QCommandLineOption remotePort(
      QStringLiteral("remote-port"),
      T("この回だけローカルサーバー（リモート操作盤とイベント配信）をポート N で開きます。"
        "この PC からのみ接続でき、アクセスキーは不要です。設定には保存しません。"),
      QStringLiteral("N"));
  cli.addOption(remotePort);
  // Read before the windows are made (language::fromArguments); listed here for the help and the parse.
  const QCommandLineOption lang(QStringLiteral("lang"),
                                T("画面の言語 ja（日本語、既定）または en（English）。"
                                  "なければデスクトップの言語が英語のとき English。"),
                                QStringLiteral("ja|en"));
  cli.addOption(lang);
  const QCommandLineOption exportAnnouncements(
      QStringLiteral("export-announcements"),
      T("系統 ROUTE の放送（放送フォルダの ROUTEtp.csv、または tp.csv ファイルの場所）を音声にして "
        "OUTDIR に書き出します（001.wav…、list.csv、all.wav）。"),
      QStringLiteral("ROUTE"));
  cli.addOption(exportAnnouncements);
  const QCommandLineOption pause(QStringLiteral("pause"),
                                 T("all.wav の行と行の間の無音（ミリ秒、既定 1000）。"),
                                 QStringLiteral("MS"), QStringLiteral("1000"));
  cli.addOption(pause);
  const QCommandLineOption recordRoute(
      QStringLiteral("record"),
      T("系統 ROUTE の運行を区間から終点まで、時刻表（ROUTEjikoku.csv、なければ停留所ごとの既定の時間）の"
        "とおりに録画し、映像と音を一つの動画 OUT（.webm、.mp4、.mkv）に書き出します。字幕（.vtt、.srt）と"
        "出来事の一覧（.events.csv）を横に書きます。画面は要りません。"),
      QStringLiteral("ROUTE"));
  cli.addOption(recordRoute);
  const QCommandLineOption recSection(QStringLiteral("section"), T("--record: 区間（既定 1）。"),
                                      QStringLiteral("S"), QStringLiteral("1"));
  const QCommandLineOption recBoard(QStringLiteral("board"),
                                    T("--record: 映す表示器 seg（運賃表示器）、lcd（液晶表示器）、both（並べて、既定）。"),
                                    QStringLiteral("seg|lcd|both"), QStringLiteral("both"));
  const QCommandLineOption recScale(QStringLiteral("scale"),
                                    T("--record: 表示器の拡大倍率 1..8（--size がなければ画像は表示器の大きさ×N）。"),
                                    QStringLiteral("N"));
  const QCommandLineOption recFps(QStringLiteral("fps"), T("--record: 毎秒のコマ数 24、25、30（既定）、50、59.94、60。"),
                                  QStringLiteral("F"), QStringLiteral("30"));
  const QCommandLineOption recSize(QStringLiteral("size"),
                                   T("--record: 画像の大きさ（例 1920x1080、3840x2160）。表示器は中央に置きます。"
                                     "--scale も --size もなければ 1920x1080。"),
                                   QStringLiteral("WxH"));
  const QCommandLineOption recBackground(QStringLiteral("background"),
                                         T("--record: 表示器の周り green（既定）、blue、frame（灰色の枠）、alpha（透過）。"),
                                         QStringLiteral("green|blue|alpha|frame"), QStringLiteral("green"));
  const QCommandLineOption recSpeedUp(QStringLiteral("speed-up"),
                                      T("--record: 停留所ごとの時間を放送が終わるまで（と 2 秒）に縮めます。"));
  for (const QCommandLineOption* o : {&recSection, &recBoard, &recScale, &recFps, &recSize, &recBackground, &recSpeedUp})
    cli.addOption(*o);
  const QCommandLineOption live(
      QStringLiteral("live"),
      T("GTFS リアルタイムの車両位置 URL を取得して、実際の車両に合わせて運行します（--route が必要、"
        "API キーは環境変数 TARVEL_LIVE_KEY、ヘッダー名は 584.ini の [live] keyHeader）。"),
      QStringLiteral("URL"));
  cli.addOption(live);
  const QCommandLineOption liveRoute(QStringLiteral("route"),
                                     T("--live で運行する系統番号（GTFS から取り込んだ系統）。"),
                                     QStringLiteral("N"));
  cli.addOption(liveRoute);
  const QCommandLineOption liveVehicle(QStringLiteral("vehicle"),
                                       T("--live で合わせる車両の ID（省略時は一覧から選びます）。"),
                                       QStringLiteral("ID"));
  cli.addOption(liveVehicle);
  const QCommandLineOption dataDir(
      QStringLiteral("data"),
      T("設定（584.in4、584.ini）と路線データをフォルダー DIR に置きます（持ち運び用・試験用。"
        "環境変数 TARVEL_DATA_DIR でも指定できます）。"),
      QStringLiteral("DIR"));
  cli.addOption(dataDir);
  cli.addPositionalArgument(QStringLiteral("OUTDIR"), T("--export-announcements の書き出し先のフォルダ。"),
                            QStringLiteral("[OUTDIR]"));
  cli.addPositionalArgument(QStringLiteral("OUT"), T("--record の動画ファイル。"), QStringLiteral("[OUT]"));
  if (!cli.parse(app.arguments())) {
    std::fprintf(stderr, "%s\n", qPrintable(cli.errorText()));
    std::fputs(qPrintable(cli.helpText()), stderr);
    return 2;
  }
  if (cli.isSet(help)) {
    std::fputs(qPrintable(cli.helpText()), stdout);
    return 0;
  }
  if (cli.isSet(lang) && cli.value(lang) != QLatin1String("en") && cli.value(lang) != QLatin1String("ja")) {
    std::fprintf(stderr, "%s\n", qPrintable(T("--lang: ja か en を指定してください")));
    return 2;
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
      std::fprintf(stderr, "%s\n", qPrintable(T("使い方: 584 --export-announcements ROUTE OUTDIR [--pause MS]")));
      return 2;
    }
    // A pause that is not a number of milliseconds is refused, not read as none.
    bool ok = false;
    const int pauseMs = cli.value(pause).toInt(&ok);
    if (!ok || pauseMs < 0 || pauseMs > 600000) {
      std::fprintf(stderr, "%s\n", qPrintable(T("--pause: 0 から 600000 までのミリ秒を指定してください")));
      return 2;
    }
    return annexport::runCommandLine(cli.value(exportAnnouncements), cli.positionalArguments().first(), pauseMs);
  }
  if (cli.isSet(recordRoute)) {
    if (cli.positionalArguments().size() != 1) {
      std::fprintf(stderr, "%s\n",
                   qPrintable(T("使い方: 584 --record ROUTE OUT [--section S] [--board seg|lcd|both] [--scale N] "
                                "[--fps F] [--size WxH] [--background green|blue|alpha|frame] [--speed-up]")));
      return 2;
    }
    record::Settings rs;
    rs.route = cli.value(recordRoute);
    rs.out = cli.positionalArguments().first();
    rs.speedUp = cli.isSet(recSpeedUp);
    QStringList errors;
    bool ok = false;
    rs.section = cli.value(recSection).toInt(&ok);
    if (!ok || rs.section < 1 || rs.section > 300) errors << T("--section: 1 から 300 までの区間を指定してください");
    if (cli.isSet(recScale)) {
      rs.scale = cli.value(recScale).toInt(&ok);
      if (!ok || rs.scale < 1 || rs.scale > 8) errors << T("--scale: 1 から 8 までの倍率を指定してください");
    }
    if (cli.isSet(recSize)) errors << record::parseSize(cli.value(recSize), &rs.size);
    else if (!cli.isSet(recScale)) rs.size = QSize(1920, 1080);
    errors << record::parseBoards(cli.value(recBoard), &rs.boards)
           << record::parseFps(cli.value(recFps), &rs.fpsNum, &rs.fpsDen)
           << record::parseBackground(cli.value(recBackground), &rs.background);
    errors.removeAll(QString());
    if (!errors.isEmpty()) {
      for (const QString& e : errors) std::fprintf(stderr, "%s\n", qPrintable(e));
      return 2;
    }
    record::prepare();
    Forms::StartUp();
    const int code = record::runCommandLine(rs);
    // The windows were made only to be drawn: they end with the process, and nothing is saved.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  // Only the export takes an argument of its own: anything else on the line is a mistake, said at once.
  if (!cli.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(T("584: 使えない引数です: %1").arg(cli.positionalArguments().join(QLatin1Char(' ')))));
    std::fputs(qPrintable(cli.helpText()), stderr);
    return 2;
  }

  int runPort = 0;
  if (cli.isSet(remotePort)) {
    bool ok = false;
    runPort = cli.value(remotePort).toInt(&ok);
    if (!ok || runPort < 1 || runPort > 65535) {
      std::fprintf(stderr, "%s\n", qPrintable(T("--remote-port: 1 から 65535 までのポート番号を指定してください")));
      return 2;
    }
  }

  if (cli.isSet(live) != cli.isSet(liveRoute) || (cli.isSet(liveVehicle) && !cli.isSet(live))) {
    std::fprintf(stderr, "%s\n", qPrintable(T("使い方: 584 --live URL --route N [--vehicle ID]")));
    return 2;
  }
  if (cli.isSet(liveRoute)) {
    const QString n = cli.value(liveRoute);
    if (n.isEmpty() || n.size() > 5 || !std::all_of(n.begin(), n.end(), [](QChar c) { return c.isDigit(); })) {
      std::fprintf(stderr, "%s\n", qPrintable(T("--route: 5 桁までの系統番号を指定してください")));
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
  record::install();  // beside the capture view, the demonstration run and training
  if (!remote::install(runPort))
    std::fprintf(stderr, "%s\n",
                 qPrintable(T("--remote-port: ポート %1 でサーバーを開始できません: %2")
                                .arg(runPort)
                                .arg(remote::Service::instance().status())));
  lcd::install();
  live::install();
  gtfsimport::installPanelMenu();  // the menu's last entry (the end-to-end tests choose it so)
  if (cli.isSet(live)) live::startFromCommandLine(cli.value(live), cli.value(liveRoute), cli.value(liveVehicle));
  return app.exec();
}
