// What the local server shows and does on the board: the board's changes as JSON messages (from the
// board's events), the panel's buttons by name with their enabled and checked state, and a press of
// one of them, which clicks the panel's own button so its own handler runs.
#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QAbstractButton;

namespace remote {

class RemoteBoard : public QObject {
  Q_OBJECT
 public:
  // Follows the board and the panel from now on (the windows must exist).
  explicit RemoteBoard(QObject* parent = nullptr);
  ~RemoteBoard() override;

  // The names of the buttons a remote panel can press, in the order of the page.
  static const QStringList& buttonNames();

  enum class Press { Done, UnknownButton, Disabled };
  // Presses a button as the operator's click does, and only while the panel's button is enabled.
  // While the board waits (the lamp test, a sound played to its end) the press waits its turn like a
  // click on the panel; done is called once the press has been handled.
  void press(const QString& name, std::function<void(Press)> done);

  // The whole state for a client that has just connected.
  QJsonObject snapshot() const;
  // The panel's part: which buttons are enabled, which toggles are on, what the keypad shows.
  QJsonObject panelState() const;
  // The 30 fare cells as they are shown (the lit characters; "" for a dark cell).
  static QJsonArray cells();

 signals:
  // One compact JSON message per change of the board or the panel.
  void message(const QByteArray& json);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void emitMessage(const QJsonObject& o);
  void schedulePanelCheck();
  void runPending();
  QAbstractButton* button(const QString& name) const;

  struct Pending {
    QString name;
    std::function<void(Press)> done;
  };
  std::deque<Pending> pending_;
  // What the board shows that the events tell but its controls do not.
  struct Lamp {
    bool lampTest = false;
    int shownRow = 0;      // the row whose fares were shown last (0: none yet)
    int announcement = 0;  // the position being spoken (0: none)
    QString announcementText;
  } lamp_;
  bool running_ = false;
  bool panelCheckQueued_ = false;
  QJsonObject lastPanel_;
};

// The JSON text of a message, compact, as sent.
QByteArray toJson(const QJsonObject& o);
}  // namespace remote
