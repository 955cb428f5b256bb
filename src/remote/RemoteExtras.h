// Messages for the event stream from followers beyond the board and the panel (the LCD board's
// "lcd"): each kind keeps its latest, which a client that connects gets in its snapshot.
#pragma once
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace remote {
class Extras : public QObject {
  Q_OBJECT
 public:
  static Extras& instance();
  // A new state of one kind; message holds its fields, "type" is set to kind. Nothing is sent when
  // it equals the latest one.
  void publish(const QString& kind, QJsonObject message);
  // The latest message of a kind (empty before the first).
  QJsonObject latest(const QString& kind) const { return latest_.value(kind); }

 signals:
  void published(const QJsonObject& message);

 private:
  Extras() = default;
  QHash<QString, QJsonObject> latest_;
};
}  // namespace remote
