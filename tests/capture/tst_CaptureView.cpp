// The capture view on the real board: at every factor its pixels are the board's own, each as a
// square block; it follows fares, display clear and backlight; the background surrounds the board.
// Picture files: a frame sequence in order, and a full disk that stops it leaving complete frames.
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "capture/BoardMirror.h"
#include "capture/CaptureView.h"
#include "capture/FrameExport.h"
#include "common/FreshStart.h"
#include "common/Hy3Writer.h"
#include "common/MsgBoxRecorder.h"
#include "operation/Trip.h"
#include "platform/AppSettings.h"
#include "platform/Controls.h"
#include "settings/mdlIniIo.h"

namespace {
// The test's own enlargement: pixel (x, y) of the result is pixel (x / f, y / f) of the source.
QImage enlarge(const QImage& src, int f) {
  const QImage s = src.convertToFormat(QImage::Format_RGB32);
  QImage out(s.size() * f, QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, s.pixel(x / f, y / f));
  return out;
}

// The first pixel where a and b differ, for a readable failure.
QString firstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size())
    return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("pixel (%1, %2): %3 vs %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y), 8, 16)
            .arg(b.pixel(x, y), 8, 16);
  return QString();
}

QImage shown(CaptureView& v) {
  auto* area = static_cast<QScrollArea*>(v.centralWidget());
  return area->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

const char* kChildDir = "TARVEL_FULL_DISK_DIR";
}  // namespace

class tst_CaptureView : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void sameAsBoard_data();
  void sameAsBoard();
  void followsBoard();
  void background();
  void settingsKept();
  void sequence();
  void fullDisk();

 private:
  void setRoute();
  void exportOntoFullDisk(const QString& dir);
  QTemporaryDir dir_;
  Windows w_{};
};

void tst_CaptureView::initTestCase() {
  QVERIFY(dir_.isValid());
  appsettings::setPathForTests(dir_.filePath(QStringLiteral("584.ini")));
  QFile::remove(mdlIniIo::IniFileName());
  w_ = freshStart();
  // A route of three stops with fares that light many segments.
  QVERIFY(hy3::write(dir_.filePath(QStringLiteral("7.hy3")),
                     hy3::route(
                         3, [](int s) { return QStringLiteral("停留所%1").arg(s); },
                         [](int s, int c) { return c <= 30 ? 100 * s + 10 * c + 8 : 0; })));
  w_.opt->Text2[0]->setText(dir_.path());
  w_.opt->Text2[1]->setText(dir_.path());
  if (!qEnvironmentVariableIsSet(kChildDir)) setRoute();
}

void tst_CaptureView::setRoute() {
  MsgBoxRecorder boxes;
  for (int k : {10, 7, 11, 1}) w_.panel->CommandButton1_Click(k);
  w_.panel->Command1_Click(1);
  QCOMPARE(boxes.boxes.size(), 0);
  QCOMPARE(operation::trip().stopCount(), int16_t(3));
  QCOMPARE(w_.board->Degit[1]->Value().toInt(), 118);
}

void tst_CaptureView::cleanupTestCase() {
  Forms::destroyAll();
  QFile::remove(mdlIniIo::IniFileName());
  appsettings::setPathForTests(QString());
}

void tst_CaptureView::sameAsBoard_data() {
  QTest::addColumn<int>("factor");
  for (int f : {1, 3, 6}) QTest::addRow("%d", f) << f;
}

void tst_CaptureView::sameAsBoard() {
  QFETCH(int, factor);
  CaptureView v(w_.board);
  v.setBackground(CaptureView::Background::FrameOnly);
  v.setFactor(factor);
  v.show();
  QCoreApplication::processEvents();
  const QImage want = enlarge(w_.board->grabBoard(), factor);
  const QImage got = shown(v);
  QCOMPARE(firstDifference(got, want), QString());
  QCOMPARE(firstDifference(v.frame(), want), QString());  // what a saved picture holds
}

// Fares after a step, the blank of display clear, a backlight picture: each reaches the view
// through the board's own painting.
void tst_CaptureView::followsBoard() {
  CaptureView v(w_.board);
  v.setBackground(CaptureView::Background::FrameOnly);
  v.setFactor(3);
  v.show();
  QCoreApplication::processEvents();
  const QImage before = shown(v);

  auto same = [&] {
    QCoreApplication::processEvents();
    return firstDifference(shown(v), enlarge(w_.board->grabBoard(), 3));
  };
  w_.panel->Command2_Click(1);
  QCOMPARE(w_.board->Degit[1]->Value().toInt(), 218);
  QTRY_COMPARE(same(), QString());
  QVERIFY(shown(v) != before);

  w_.panel->Check1->setChecked(true);  // 表示消去
  QCOMPARE(w_.board->Degit[1]->Value().toString(), QString());
  QTRY_COMPARE(same(), QString());
  w_.panel->Check1->setChecked(false);
  QTRY_COMPARE(same(), QString());

  QImage red(w_.board->size(), QImage::Format_RGB32);
  red.fill(QColor(200, 0, 0));
  const QImage keep = w_.board->picture();
  w_.board->setPicture(red);
  QTRY_COMPARE(same(), QString());
  QCOMPARE(QColor(shown(v).pixel(1, 100)), QColor(200, 0, 0));
  w_.board->setPicture(keep);
  w_.panel->Command2_Click(0);
  QTRY_COMPARE(same(), QString());

  // The board off the screen paints nothing; the view still follows it. (A grab makes the board
  // paint, which the view follows: what the grabs above left is rendered first, and the view is
  // read before the board is grabbed again.)
  QCoreApplication::processEvents();
  v.mirror().flush();
  w_.board->hide();
  w_.panel->Command2_Click(1);
  QTest::qWait(200);
  const QImage hidden = shown(v);
  QCOMPARE(firstDifference(hidden, enlarge(w_.board->grabBoard(), 3)), QString());
  w_.board->show();
  w_.panel->Command2_Click(0);
  QTRY_COMPARE(same(), QString());
}

void tst_CaptureView::background() {
  CaptureView v(w_.board);
  v.setFactor(2);
  v.setBackground(CaptureView::Background::Green);
  v.show();
  QCoreApplication::processEvents();
  const QImage img = shown(v);
  const int m = CaptureView::kMargin * 2;
  QCOMPARE(img.size(), w_.board->size() * 2 + QSize(2 * m, 2 * m));
  for (QPoint p : {QPoint(0, 0), QPoint(m - 1, m - 1), QPoint(img.width() - 1, img.height() / 2),
                   QPoint(img.width() / 2, img.height() - 1)})
    QCOMPARE(QColor(img.pixel(p)), QColor(0, 255, 0));
  QCOMPARE(
      firstDifference(img.copy(m, m, w_.board->width() * 2, w_.board->height() * 2), enlarge(w_.board->grabBoard(), 2)),
      QString());
  v.setBackground(CaptureView::Background::Blue);
  QCoreApplication::processEvents();
  QCOMPARE(QColor(shown(v).pixel(0, 0)), QColor(0, 0, 255));
}

void tst_CaptureView::settingsKept() {
  {
    CaptureView v(w_.board);
    v.setFactor(5);
    v.setBackground(CaptureView::Background::Blue);
    v.setKeepAbove(true);
  }
  CaptureView again(w_.board);
  QCOMPARE(again.factor(), 5);
  QCOMPARE(again.background(), CaptureView::Background::Blue);
  QVERIFY(again.keepAbove());
  QVERIFY(again.windowFlags() & Qt::WindowStaysOnTopHint);
  QFile ini(appsettings::path());
  QVERIFY(ini.open(QIODevice::ReadOnly));
  QVERIFY(ini.readAll().contains("[capture]"));
  again.setKeepAbove(false);
  again.setFactor(3);
  again.setBackground(CaptureView::Background::FrameOnly);
}

// 4 frames a second for 2 seconds on a clock the test moves: frames before and after a step show
// the fares of their time, and they are numbered in order.
void tst_CaptureView::sequence() {
  QTemporaryDir out;
  BoardMirror mirror(w_.board);
  SequenceExport e(mirror, {out.path(), 4, 2, 2, CaptureView::Background::FrameOnly});
  qint64 ms = 0;
  e.setTimeSource([&ms] { return ms; });
  QSignalSpy done(&e, &SequenceExport::finished);
  const QImage first = enlarge(w_.board->grabBoard(), 2);
  e.start();  // frame 1 at 0 ms
  ms = 600;   // frames 2, 3 (250, 500 ms)
  e.tick();
  w_.panel->Command2_Click(1);
  QCoreApplication::processEvents();
  const QImage second = enlarge(w_.board->grabBoard(), 2);
  QVERIFY(second != first);
  ms = 5000;  // the rest at once, from the board as it is now
  e.tick();
  QTRY_COMPARE(done.size(), 1);
  QCOMPARE(done[0][0].toBool(), true);
  QCOMPARE(e.written(), 8);
  const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
  QStringList want;
  for (int n = 1; n <= 8; ++n) want << frameexport::frameName(n);
  QCOMPARE(files, want);
  QCOMPARE(want[0], QStringLiteral("frame_00001.png"));
  for (int n = 1; n <= 8; ++n) {
    const QImage img =
        QImage(QDir(out.path()).filePath(frameexport::frameName(n))).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(firstDifference(img, n <= 3 ? first : second), QString());
  }
  w_.panel->Command2_Click(0);
}

// The export runs in a child process (this test, run again) on a tmpfs of its own, a few frames large.
void tst_CaptureView::fullDisk() {
  if (qEnvironmentVariableIsSet(kChildDir)) return exportOntoFullDisk(qEnvironmentVariable(kChildDir));
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty()) QSKIP("unshare is not installed");
  // One frame's size, to make the disk hold about three and a half.
  QTemporaryDir probe;
  QVERIFY(frameexport::writePng(CaptureView::compose(w_.board->grabBoard(), 2, CaptureView::Background::Green),
                                probe.filePath(QStringLiteral("f.png")))
              .isEmpty());
  const qint64 frame = QFileInfo(probe.filePath(QStringLiteral("f.png"))).size();
  QTemporaryDir mount;
  const qint64 size = (frame * 7 / 2 + 4095) / 4096 * 4096;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildDir), mount.path());
  env.insert(QStringLiteral("TARVEL_FRAME_BYTES"), QString::number(frame));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const QString script =
      QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" && exec \"$2\" fullDisk").arg(size);
  child.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                        mount.path(), QCoreApplication::applicationFilePath()});
  QVERIFY(child.waitForFinished(120000));
  const QByteArray log = child.readAll();
  if (log.contains("mount:") || log.contains("unshare:"))
    QSKIP(qPrintable(QStringLiteral("no private tmpfs here: ") + QString::fromLocal8Bit(log.trimmed())));
  QVERIFY2(child.exitCode() == 0, log.constData());
  QVERIFY2(log.contains("PASS   : tst_CaptureView::fullDisk()"), log.constData());
}

// The child's part of fullDisk: an export into dir, the small tmpfs, which fills on the way.
void tst_CaptureView::exportOntoFullDisk(const QString& dir) {
  MsgBoxRecorder boxes;
  BoardMirror mirror(w_.board);
  SequenceExport e(mirror, {dir, 10, 10, 2, CaptureView::Background::Green});
  qint64 ms = 0;
  e.setTimeSource([&ms] { return ms; });
  QSignalSpy done(&e, &SequenceExport::finished);
  e.start();
  for (int i = 0; i < 100 && e.running(); ++i) {
    ms += 100;
    e.tick();
    QTest::qWait(5);
  }
  QTRY_COMPARE(done.size(), 1);
  QCOMPARE(done[0][0].toBool(), false);
  QVERIFY2(e.error().contains(QStringLiteral("frame_")), qPrintable(e.error()));
  const int n = e.written();
  QVERIFY2(n >= 2 && n <= 4, qPrintable(QString::number(n)));
  QVERIFY(e.taken() < e.total());  // taking stopped early
  // Only whole frames are left: frame_00001 .. frame_0000n, each a picture of the full size.
  const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QStringList want;
  for (int k = 1; k <= n; ++k) want << frameexport::frameName(k);
  QCOMPARE(files, want);
  for (const QString& f : files) {
    QImage img;
    QVERIFY(img.load(QDir(dir).filePath(f)));
    QCOMPARE(img.size(), w_.board->size() * 2 + QSize(4, 4) * CaptureView::kMargin);
  }
}

QTEST_MAIN(tst_CaptureView)
#include "tst_CaptureView.moc"
