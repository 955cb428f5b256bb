// The platform layer: code page 932 text, folder settings, failure descriptions, the wait.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "platform/ShiftJis.h"
#include "platform/Wait.h"

// Exercises the platform helpers one by one: text to code page 932 bytes and back, paths looked up
// on disk, numbered failures, message boxes, the wait and the clock. The text tests run each table
// row in both directions, and the path test builds on the same encoding by storing a real file
// name as bytes and finding the file again. The tests do not depend on each other's order. The
// message box handler and the clock are shared by the whole process, so the tests that replace
// them set them back at the end.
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
    // The length is in bytes, not characters: the five half-width katakana give 5, the two kanji
    // give 4.
    QCOMPARE(sjis::byteLength(text), int(bytes.size()));
  }

  // The JIS forms that input methods type take the code page bytes of their counterparts, and the
  // bytes read back as the code page's own form (bytes from the published code page 932 table).
  void counterparts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("codePageForm");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wave dash") << QStringLiteral("\u301C") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
    QTest::newRow("double vertical line")
        << QStringLiteral("\u2016") << QStringLiteral("\u2225") << QByteArray("\x81\x61");
    QTest::newRow("minus sign") << QStringLiteral("\u2212") << QStringLiteral("\uFF0D") << QByteArray("\x81\x7C");
    QTest::newRow("cent") << QStringLiteral("\u00A2") << QStringLiteral("\uFFE0") << QByteArray("\x81\x91");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << QStringLiteral("\uFFE1") << QByteArray("\x81\x92");
    QTest::newRow("not sign") << QStringLiteral("\u00AC") << QStringLiteral("\uFFE2") << QByteArray("\x81\xCA");
  }
  // The way back is not symmetrical: U+301C encodes to 81 60, which decodes to U+FF5E. Names in
  // the two forms therefore only compare equal after foldCounterparts().
  void counterparts() {
    QFETCH(QString, typed);
    QFETCH(QString, codePageForm);
    QFETCH(QByteArray, bytes);
    QCOMPARE(sjis::encode(typed), bytes);
    QCOMPARE(sjis::encode(codePageForm), bytes);
    QCOMPARE(sjis::decode(bytes), codePageForm);
    // Zero means that the code page can hold the whole text.
    QCOMPARE(sjis::firstUnholdable(QStringLiteral("a") + typed), char32_t(0));
    QCOMPARE(sjis::foldCounterparts(typed), sjis::foldCounterparts(codePageForm));
  }

  // A folder typed with the JIS forms is found again from the bytes the settings hold.
  void pathsFindTheirNameOnDisk() {
    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("音\u301C声\u2016\u2212\u00A2\u00A3\u00AC"));
    QVERIFY(QDir().mkpath(typed + QStringLiteral("/下\u301C")));
    const QString file = typed + QStringLiteral("/下\u301C/a.wav");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray stored = sjis::encode(file);
    // A question mark is what encode() writes for a character it cannot hold, so none here means
    // that no part of the path was lost.
    QVERIFY(!stored.contains('?'));
    QVERIFY(sjis::decode(stored) != file);     // read back in the code page's forms ...
    QCOMPARE(paths::fromCp932(stored), file);  // ... and found on disk under the typed name
    QCOMPARE(paths::onDisk(file), file);
    // With nothing on disk to match, the path comes back as it was given.
    const QString missing = dir.filePath(QStringLiteral("\uFF5Eなし/a.wav"));
    QCOMPARE(paths::onDisk(missing), missing);
  }

  void unencodableIsOneQuestionMark() {
    QCOMPARE(sjis::encode(QStringLiteral("aé한b")), QByteArray("a??b"));
    // This character is a surrogate pair, two QChars, yet it gives one question mark and not two.
    QCOMPARE(sjis::encode(QStringLiteral("𠮷")), QByteArray("?"));
    QCOMPARE(sjis::firstUnholdable(QStringLiteral("曲é한")), char32_t(U'é'));
    QCOMPARE(sjis::firstUnholdable(QStringLiteral("曲𠮷")), char32_t(0x20BB7));
    // A question mark in the text itself is not taken for a replaced character.
    QCOMPARE(sjis::firstUnholdable(QStringLiteral("曲?")), char32_t(0));
    // Counts the question mark that stands in for the character, in line with what encode()
    // returns.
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
    // A separator added to an empty setting would turn "no folder" into the root folder.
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
      // Number 99999 gives the text for an unknown failure, so a listed number that lacks its own
      // text is caught. The number is printed because the loop would otherwise hide which one
      // failed.
      QVERIFY2(!e.Description.isEmpty() && e.Description != rtDescription(99999), qPrintable(QString::number(n)));
    }
    QCOMPARE(rtDescription(62), QStringLiteral("ファイルにこれ以上データがありません。"));
    try {
      rtRaise(9);
      // Reached only if rtRaise() returns instead of throwing.
      QFAIL("no failure raised");
    } catch (const RtException& e) {
      QCOMPARE(e.number(), 9);
    }
  }

  void messageBoxTitle() {
    QString title;
    // The handler takes the place of the dialog: it notes the title and answers OK, so MsgBox()
    // returns without an operator.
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
    // Due at 20 ms, well within the 120 ms wait, and it can only fire if Wait() keeps the event
    // loop running. isWaiting() is read in the callback because it is false again once Wait() has
    // returned.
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
    // Ten milliseconds below the requested 120, to allow for coarse timers.
    QVERIFY(t.elapsed() >= 110);
  }

  void clockCanBeSet() {
    // Single-digit month, day, hour, minute and second show the zero padding, and 02-05 for 5
    // February shows that the month comes first.
    clk::setNow([] { return QDateTime(QDate(2009, 2, 5), QTime(7, 8, 9)); });
    QCOMPARE(clk::todayMdy(), QStringLiteral("02-05-2009"));
    QCOMPARE(clk::timeHms(), QStringLiteral("07:08:09"));
    clk::setNow({});
  }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.core.moc"
