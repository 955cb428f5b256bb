// Test helper: a modal dialog or message box that stays open (a fault opened one that no test drives)
// fails the running test within seconds and is closed, so the test goes on instead of hanging CTest.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

class ModalWatchdog : public QObject {
 public:
  explicit ModalWatchdog(int limitMs = 5000) : limitMs_(limitMs) {
    connect(&timer_, &QTimer::timeout, this, &ModalWatchdog::check);
    timer_.start(100);
  }

 private:
  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != seen_) {
      seen_ = modal;
      since_.start();
      return;
    }
    if (!modal || since_.elapsed() < limitMs_) return;
    const QByteArray what = QByteArray(modal->metaObject()->className()) + " \"" + modal->windowTitle().toUtf8() + '"';
    if (auto* d = qobject_cast<QDialog*>(modal))
      d->reject();
    else
      modal->close();
    seen_ = nullptr;
    QTest::qFail(("a modal window stayed open with no one to answer it: " + what).constData(), __FILE__, __LINE__);
  }

  int limitMs_;
  QTimer timer_;
  QPointer<QWidget> seen_;
  QElapsedTimer since_;
};
