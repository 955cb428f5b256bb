// The sound engine's player, as the command strings and the voice use it: a file that cannot be
// played is an error with its reason, never a success, and the same player then plays a good file
// to its end; an output that cannot be made gives no player.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "audio/Engine.h"
#include "sound/SoundFiles.h"

namespace {
using State = audio::Player::State;
const QString kSink = QStringLiteral("fakesink sync=true");
}  // namespace

class tst_Player : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void unplayableFileIsAnError_data();
  void unplayableFileIsAnError();
  void unbuildableOutputGivesNoPlayer();

 private:
  QString file(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
  audio::Engine* engine_ = nullptr;
};

void tst_Player::initTestCase() {
  QVERIFY(dir_.isValid());
  engine_ = audio::engine();
  QVERIFY2(engine_, qPrintable(audio::engineError()));
  QVERIFY2(testsounds::tone(file(QStringLiteral("good.wav")), 400), "sox could not write a WAV");
  QFile text(file(QStringLiteral("text.wav")));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("this is no sound at all\n");
  text.close();
  QFile empty(file(QStringLiteral("empty.mp3")));
  QVERIFY(empty.open(QIODevice::WriteOnly));
  empty.close();
  QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.wav")));
}

void tst_Player::unplayableFileIsAnError_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("text") << "text.wav";
  QTest::newRow("empty file") << "empty.mp3";
  QTest::newRow("missing file") << "missing.wav";
  QTest::newRow("a folder") << "folder.wav";
}

void tst_Player::unplayableFileIsAnError() {
  QFETCH(QString, name);
  QString why;
  const std::unique_ptr<audio::Player> player = engine_->newPlayer(kSink, &why);
  QVERIFY2(player, qPrintable(why));
  QVERIFY(!player->open(file(name)));
  const audio::Player::Status failed = player->status();
  QVERIFY(failed.state == State::Error);
  QVERIFY(!failed.message.trimmed().isEmpty());

  // The failure belongs to that file: the next one opens, stopped at its start, and plays out.
  QVERIFY2(player->open(file(QStringLiteral("good.wav"))), qPrintable(player->status().message));
  QVERIFY(player->status().state == State::Stopped);
  QVERIFY2(qAbs(player->lengthMs() - 400) <= 2, qPrintable(QString::number(player->lengthMs())));  // as sox wrote it
  QVERIFY(player->play(0));
  QVERIFY(player->status().state == State::Playing);
  QElapsedTimer t;
  t.start();
  while (player->status().state == State::Playing && t.elapsed() < 5000) QTest::qWait(5);
  const audio::Player::Status ended = player->status();
  QVERIFY2(ended.state == State::Stopped, qPrintable(ended.message));
  QVERIFY2(player->renderedMs() >= 390 && player->renderedMs() <= 410,
           qPrintable(QString::number(player->renderedMs())));
  QVERIFY(t.elapsed() >= 300);  // at the sink's own pace, not at once
}

void tst_Player::unbuildableOutputGivesNoPlayer() {
  QString why;
  QVERIFY(!engine_->newPlayer(QStringLiteral("no-such-sink-element"), &why));
  QVERIFY2(why.contains(QStringLiteral("no-such-sink-element")), qPrintable(why));
}

QTEST_MAIN(tst_Player)
#include "tst_Player.moc"
