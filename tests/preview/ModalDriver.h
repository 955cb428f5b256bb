// Test helper: acts on the next modal dialog of a given kind once it is up, so the real dialogs of
// the companion library are driven as an operator would, without a seam in the program.
#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Polls for a modal D for up to five seconds; *seen tells afterwards whether one appeared.
template <typename D>
void onNextModal(std::function<void(D*)> act, bool* seen) {
  *seen = false;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, seen, clock, poll] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      *seen = true;
      act(d);
      *poll = nullptr;  // breaks the cycle once done
      return;
    }
    if (clock->elapsed() < 5000)
      QTimer::singleShot(20, *poll);
    else
      *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
}
