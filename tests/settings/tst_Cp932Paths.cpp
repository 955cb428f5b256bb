// Files chosen in folders whose names code page 932 writes with its own forms of 〜 ‖ − ¢ £ ¬: a fare
// folder, a sound, a user panel and a plug-in are chosen through the real dialogs, saved, found again after a restart
// and used. A folder with a character the code page cannot hold is refused in the dialog.
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest>

#include "SettingsFixture.h"
#include "board/Form1.h"
#include "operation/Trip.h"
#include "common/Hy3Writer.h"
#include "common/ModalWatchdog.h"
#include "common/MsgBoxRecorder.h"
#include "operation/DataIo.h"
#include "audio/Mci.h"
#include "platform/ShiftJis.h"
#include "preview/ModalDriver.h"
#include "sound/SoundFiles.h"
#include "sound/mdlSndAPI.h"

namespace {
// The folder as a Linux input method types it: every character in its JIS form.
const QString kTyped = QStringLiteral("音\u301C声\u2016\u2212\u00A2\u00A3\u00AC");

QString name(int s) { return QStringLiteral("停留所%1").arg(s); }
int fare(int s, int c) { return c <= 30 ? 100 + 10 * s + c : 0; }

QImage solid(QSize s, QColor c) {
  QImage img(s, QImage::Format_RGB32);
  img.fill(c);
  return img;
}
}  // namespace

class TestCp932Paths : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString ini_;
  ModalWatchdog watchdog_;

  // Presses the chooser of kind (sound, panel, plugin) and picks file in its dialog. A refused file
  // brings the warning, which is answered, and then the dialog again, which is cancelled; the
  // warning's text is handed back.
  QString choose(const QString& kind, const QString& file) {
    bool seen = false, warned = false, again = false;
    QString warning;
    onNextModal<QFileDialog>(
        [&](QFileDialog* d) {
          onNextModal<QMessageBox>(
              [&](QMessageBox* box) {
                warning = box->text();
                onNextModal<QFileDialog>([](QFileDialog* d2) { d2->reject(); }, &again);
                box->accept();
              },
              &warned);
          d->selectFile(file);
          QMetaObject::invokeMethod(d, "accept");
        },
        &seen);
    frmOption& opt = Forms::frmOption();
    if (kind == "sound")
      opt.cmdSelectSound_Click(0);
    else if (kind == "folder")
      opt.Command3_Click(0);
    else if (kind == "panel")
      opt.Command6_Click(0);
    else
      opt.Command1_Click();
    if (!seen) qWarning("no file dialog came up");
    if (warned && !again) qWarning("the dialog did not come back after the warning");
    return warning;
  }
  static QString chosenText(const QString& kind) {
    frmOption& opt = Forms::frmOption();
    if (kind == "sound") return opt.txtSelectSound[0]->text();
    if (kind == "folder") return opt.Text2[0]->text();
    if (kind == "panel") return opt.txtSelectPanel[0]->text();
    return opt.txtSeiriPlgDir->text();
  }
  // Puts a file of the kind into folder; its path.
  static QString makeFile(const QString& kind, const QString& folder) {
    if (!QDir().mkpath(folder)) return QString();
    if (kind == "folder")
      return hy3::write(folder + QStringLiteral("/12.hy3"), hy3::route(3, name, fare)) ? folder : QString();
    if (kind == "sound") {
      const QString f = folder + QStringLiteral("/チャイム.wav");
      return testsounds::tone(f, 100) ? f : QString();
    }
    if (kind == "panel") {
      const QString f = folder + QStringLiteral("/パネル.bmp");
      return solid({40, 30}, Qt::red).save(f) ? f : QString();
    }
    const QString f = folder + QStringLiteral("/券.4SP");
    return QFile::copy(QStringLiteral(TARVEL_SOURCE_DIR "/samples/barcode.4SP"), f) ? f : QString();
  }

 private slots:
  void init() {
    ini_ = dir_.filePath(QStringLiteral("board.in4"));
    QFile::remove(ini_);
    fixture::startUp(ini_);
  }
  void cleanupTestCase() {
    mdlIniIo::setIniFileNameForTests(QString());
    Forms::destroyAll();
  }

  void kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("fare folder") << "folder";
    QTest::newRow("sound") << "sound";
    QTest::newRow("user panel") << "panel";
    QTest::newRow("plug-in") << "plugin";
  }

  void chosenSavedRestartedAndUsed_data() { kinds_data(); }
  void chosenSavedRestartedAndUsed() {
    QFETCH(QString, kind);
    const QString file = makeFile(kind, dir_.filePath(kind + QLatin1Char('/') + kTyped));
    QVERIFY(!file.isEmpty());
    MsgBoxRecorder boxes;
    QCOMPARE(choose(kind, file), QString());
    QCOMPARE(chosenText(kind), file);
    frmOption& opt = Forms::frmOption();
    opt.Option3[1]->setChecked(true);  // the user panel for OFF
    opt.Option3[frmOption::kUserPanel[0]]->setChecked(true);
    mdlIniIo::SaveIni();
    const QByteArray saved = fixture::readFile(ini_);
    QVERIFY(saved.contains(sjis::encode(file)));
    QVERIFY(!saved.contains('?'));

    fixture::startUp(ini_);
    QCOMPARE(boxes.boxes.size(), 0);
    QCOMPARE(chosenText(kind), file);
    if (kind == "sound") {
      mci::setAudioSink(QStringLiteral("fakesink sync=false"));
      mci::setRecording(true);
      mci::clearRecorded();
      mdlSndAPI::PlaySnd(chosenText(kind), QStringLiteral("S1"), 0, 0);
      const QList<QByteArray> sent = mci::recorded();
      mci::setRecording(false);
      mdlSndAPI::CloseAllSnd();
      QVERIFY2(sent.size() > 1 && sent[1].startsWith("open \"" + file.toUtf8() + '"'),
               sent.isEmpty() ? "nothing sent" : sent.join('\n').constData());
    } else if (kind == "folder") {
      frmCtl& panel = Forms::frmCtl();
      for (int k : {10, 1, 2, 11, 1}) panel.CommandButton1_Click(k);  // 系統 12, 区間 1
      panel.Command1_Click(1);
      QCOMPARE(boxes.boxes.size(), 0);
      QCOMPARE(operation::trip().stopCount(), int16_t(3));
      QCOMPARE(Forms::Form1().Degit[1]->Value(), QVariant(fare(1, 1)));
    } else if (kind == "panel") {
      Forms::frmCtl().Option4_Click(0);
      QCOMPARE(Forms::Form1().picture().size(), QSize(40, 30));
      QCOMPARE(Forms::Form1().picture().pixelColor(0, 0), QColor(Qt::red));
    } else {
      QVERIFY(Forms::frmOption().List1->count() > 0);  // the plug-in's capabilities, read through the companion
    }
  }

  // é, hangul and a character beyond the basic plane: the warning names it and nothing is taken.
  void unholdableFolderRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("character");
    QTest::newRow("fare folder, é") << "folder" << QStringLiteral("é");
    QTest::newRow("sound, é") << "sound" << QStringLiteral("é");
    QTest::newRow("user panel, hangul") << "panel" << QStringLiteral("한");
    QTest::newRow("plug-in, 𠮷") << "plugin" << QStringLiteral("𠮷");
  }
  void unholdableFolderRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, character);
    const QString file = makeFile(kind, dir_.filePath(kind + QStringLiteral("/caf") + character));
    QVERIFY(!file.isEmpty());
    MsgBoxRecorder boxes;
    const QString warning = choose(kind, file);
    QVERIFY2(warning.contains(QStringLiteral("「") + character + QStringLiteral("」")), qPrintable(warning));
    QVERIFY(warning.contains(QStringLiteral("使えない")) || warning.contains(QStringLiteral("記録できない")));
    QCOMPARE(chosenText(kind), QString());
    QCOMPARE(boxes.boxes.size(), 0);
  }
};

QTEST_MAIN(TestCp932Paths)
#include "tst_Cp932Paths.moc"
