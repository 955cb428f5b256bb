// The platform layer: code page 932 text, folder settings, failure descriptions, the wait.
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"
#include "platform/Wait.h"

class TestPlatform : public QObject {
  Q_OBJECT
 private slots:
  void shiftJis_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "AB1" << QByteArray("AB1");
    QTest::newRow("control bytes unchanged") << QStringLiteral("\x1A\x1C\x7F") << QByteArray("\x1A\x1C\x7F");
    QTest::newRow("wave dash of the code page") << "～" << QByteArray("\x81\x60");
    QTest::newRow("backslash stays a backslash") << "\\" << QByteArray("\\");
    QTest::newRow("half-width katakana are one byte") << "ｽｸﾛｰﾙ" << QByteArray("\xBD\xB8\xDB\xB0\xD9");
    QTest::newRow("kanji") << "中央" << QByteArray("\x92\x86\x89\x9B");
    QTest::newRow("circled digit of the code page") << "①" << QByteArray("\x87\x40");
  }
  void shiftJis() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(sjis::encode(text), bytes);
    QCOMPARE(sjis::decode(bytes), text);
    QCOMPARE(sjis::byteLength(text), int(bytes.size()));
  }

  void unencodableIsOneQuestionMark() {
    QCOMPARE(sjis::encode(QStringLiteral("a〜한b")), QByteArray("a??b"));  // U+301C and hangul
    QCOMPARE(sjis::byteLength(QStringLiteral("한")), 1);
    QVERIFY(!sjis::representable(QStringLiteral("한")));
    QVERIFY(sjis::representable(QStringLiteral("停留所")));
  }

  void halfCharacterAtTheEnd() {
    // A lead byte with nothing after it does not vanish.
    QCOMPARE(sjis::decode(QByteArray("A\x92")), QStringLiteral("A") + QChar(QChar::ReplacementCharacter));
    QCOMPARE(sjis::decode(QByteArray("\x92\x86")), QStringLiteral("中"));
  }

  void folderSettings_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    const QString sep = QDir::separator();
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("separator added") << "data" << "data" + sep;
    QTest::newRow("not doubled") << "data" + sep << "data" + sep;
  }
  void folderSettings() {
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(paths::withSeparator(folder), expected);
  }

  void failureDescriptions() {
    for (int n : {5, 6, 7, 9, 13, 28, 51, 52, 53, 57, 61, 62, 68, 70, 75, 76, 380, 481}) {
      const RtError e = rtError(n);
      QCOMPARE(e.Number, n);
      QVERIFY2(!e.Description.isEmpty() && e.Description != rtDescription(99999), qPrintable(QString::number(n)));
    }
    QCOMPARE(rtDescription(62), QStringLiteral("ファイルにこれ以上データがありません。"));
    try {
      rtRaise(9);
      QFAIL("no failure raised");
    } catch (const RtException& e) {
      QCOMPARE(e.number(), 9);
    }
  }

  void messageBoxTitle() {
    QString title;
    auto old = setMsgBoxHandler([&](const QString&, int, const QString& t) {
      title = t;
      return int(mb::OK);
    });
    MsgBox(QStringLiteral("x"));
    QCOMPARE(title, QStringLiteral("TarvelRiz4"));
    MsgBox(QStringLiteral("x"), mb::OKOnly, QStringLiteral("エラー"));
    QCOMPARE(title, QStringLiteral("エラー"));
    setMsgBoxHandler(std::move(old));
  }

  void waitRunsTimers() {
    bool fired = false, inside = false;
    QTimer::singleShot(20, [&] {
      fired = true;
      inside = wait::isWaiting();
    });
    QElapsedTimer t;
    t.start();
    wait::Wait(120);
    QVERIFY(fired);
    QVERIFY(inside);
    QVERIFY(!wait::isWaiting());
    QVERIFY(t.elapsed() >= 110);
  }

  void clockCanBeSet() {
    clk::setNow([] { return QDateTime(QDate(2009, 2, 5), QTime(7, 8, 9)); });
    QCOMPARE(clk::todayMdy(), QStringLiteral("02-05-2009"));
    QCOMPARE(clk::timeHms(), QStringLiteral("07:08:09"));
    clk::setNow({});
  }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.core.moc"
