// What the local server shows and does on the board: the bus's changes as JSON messages (from the
// trip's signals), the panel's buttons by name with their enabled and checked state, and a press of
// one of them, which runs the trip's command as a click on that button does.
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


namespace remote {

class RemoteBoard : public QObject {
  Q_OBJECT
 public:
  // Follows the board and the panel from now on (the windows must exist).
  explicit RemoteBoard(QObject* parent = nullptr);
  ~RemoteBoard() override;

  // The names of the buttons a remote panel can press, in the order of the page.
  static const QStringList& buttonNames();

  enum class Press { Done, UnknownButton, Disabled, Busy };
  // Presses waiting their turn at most; a press beyond is refused as Busy.
  static constexpr size_t kMaxPending = 32;
  // Presses a button as the operator's click does, and only while the panel's button is enabled.
  // While the board waits (the lamp test, a sound played to its end) the press waits its turn like a
  // click on the panel; done is called once the press has been handled. False (and done called
  // already) when the press was refused at once: an unknown button, or too many waiting.
  bool press(const QString& name, std::function<void(Press)> done);

  // The whole state for a client that has just connected.
  QJsonObject snapshot() const;
  // The panel's part: which buttons are enabled, which toggles are on, what the keypad shows.
  QJsonObject panelState() const;
  // The 30 fare cells as they are shown (the lit characters; "" for a dark cell).
  static QJsonArray cells();

 signals:
  // One compact JSON message per change of the board or the panel.
  void message(const QByteArray& json);

 private:
  void emitMessage(const QJsonObject& o);
  void schedulePanelCheck();
  void runPending();

  struct Pending {
    QString name;
    std::function<void(Press)> done;
  };
  std::deque<Pending> pending_;
  bool running_ = false;
  bool panelCheckQueued_ = false;
  QJsonObject lastPanel_;
};

// The JSON text of a message, compact, as sent.
QByteArray toJson(const QJsonObject& o);
}  // namespace remote
