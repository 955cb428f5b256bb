// Pictures of the import dialog "GTFSから取り込み" for docs/: the sample feed read, route 川57's
// pattern chosen, its stops and fare table shown; and, given a second file, the question asked when
// that route is imported again over the files of an older edition of the feed (one stop renamed,
// one fare raised since), with what changes listed. Nothing is written outside a scratch folder.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "import/GtfsFeed.h"
#include "import/GtfsImport.h"
#include "import/GtfsImportDialog.h"
#include "platform/ImageFile.h"

namespace {
const QString kTrip = QStringLiteral("21000-0-平日（月～金）-001");

bool save(QWidget* w, const QString& out) {
  if (!saveImageFile(w->grab().toImage(), out)) {
    std::fprintf(stderr, "shot_import: cannot write %s\n", qPrintable(out));
    return false;
  }
  std::printf("%s\n", qPrintable(out));
  return true;
}

// The feed's files copied, with one text of one file replaced.
bool copyWith(const QString& from, const QString& to, const QString& file, const QByteArray& was,
              const QByteArray& now) {
  if (!QDir().mkpath(to)) return false;
  for (const QString& name : QDir(from).entryList(QDir::Files)) {
    QFile in(QDir(from).filePath(name));
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    if (name == file) {
      if (!bytes.contains(was)) return false;
      bytes.replace(was, now);
    }
    QFile out(QDir(to).filePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
  }
  return true;
}

// Route 57 as an older edition of the feed had it, written where the dialog imports to (the
// current folder, the options being the defaults): 末吉橋 under another name, and the fares of
// FA_210 at 200 yen.
bool writeOlderEdition(const QString& feedDir, const QString& scratch) {
  const QString a = scratch + QStringLiteral("/a"), b = scratch + QStringLiteral("/older");
  if (!copyWith(feedDir, a, QStringLiteral("stops.txt"), QByteArrayLiteral(",末吉橋"),
                QByteArrayLiteral(",末吉橋北")) ||
      !copyWith(a, b, QStringLiteral("fare_attributes.txt"), QByteArrayLiteral("FA_210,210"),
                QByteArrayLiteral("FA_210,200")))
    return false;
  gtfs::Feed feed;
  QStringList errors;
  if (!gtfs::loadFeed(*gtfs::folderFiles(b), feed, errors)) return false;
  const gtfsimport::Result r = gtfsimport::build(feed, kTrip);
  QString error;
  return r.ok && gtfsimport::write(r, QStringLiteral("57"), QString(), QString(), error);
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: shot_import FEED OUT.png [REPLACE.png]\n");
    return 2;
  }
  // The feed as given (the picture shows its path as typed), and absolute for the copies below.
  const QString feedArg = QString::fromLocal8Bit(argv[1]);
  const QString feedDir = QDir(feedArg).absolutePath();
  const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString replaceOut = argc > 3 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();

  GtfsImportDialog dlg;
  dlg.show();
  QEventLoop wait;
  QObject::connect(&dlg, &GtfsImportDialog::loaded, &wait, &QEventLoop::quit);
  QTimer::singleShot(30000, &wait, &QEventLoop::quit);
  dlg.openFeed(feedArg);
  wait.exec();
  if (!dlg.choose(kTrip)) {
    std::fprintf(stderr, "shot_import: the feed has no route 川57\n");
    return 1;
  }
  for (int i = 0; i < 20; ++i) app.processEvents();
  if (!save(&dlg, out)) return 1;
  if (replaceOut.isEmpty()) return 0;

  // The route's folders are the current one (the options are the defaults): a scratch folder.
  QTemporaryDir scratch;
  if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) return 1;
  if (!writeOlderEdition(feedDir, scratch.path())) {
    std::fprintf(stderr, "shot_import: cannot write the older edition's route 57\n");
    return 1;
  }
  // 取り込む again: the question comes up (a modal dialog), is taken and answered 中止.
  bool shot = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box == &dlg) return;
    poll.stop();
    for (int i = 0; i < 20; ++i) app.processEvents();
    shot = save(box, replaceOut);
    QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
  });
  poll.start(50);
  const bool replaced = dlg.importChosen();
  if (replaced || !shot) {
    std::fprintf(stderr, "shot_import: the question did not come up\n");
    return 1;
  }
  return 0;
}
