// Test helper: records every message box and answers it without a modal loop.
#pragma once
#include <QList>
#include <QString>

#include "platform/MsgBox.h"

struct RecordedBox {
  QString prompt;
  int buttons = 0;
  QString title;
};

class MsgBoxRecorder {
 public:
  explicit MsgBoxRecorder(int answer = mb::OK) : answer_(answer) {
    previous_ = setMsgBoxHandler([this](const QString& p, int b, const QString& t) {
      boxes.append({p, b, t});
      return answer_;
    });
  }
  ~MsgBoxRecorder() { setMsgBoxHandler(std::move(previous_)); }
  void setAnswer(int a) { answer_ = a; }
  QList<RecordedBox> boxes;

 private:
  int answer_;
  MsgBoxHandler previous_;
};
