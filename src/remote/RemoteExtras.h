// Messages for the event stream from followers beyond the board and the panel (the LCD board's
// "lcd"): each kind keeps its latest, which a client that connects gets in its snapshot. A follower
// may also offer pictures to the pages (the LCD board's right-screen slides, /lcd/slide?n=N).
#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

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

  // Picture n (0-based) of a kind as bytes the program encoded itself, with its MIME type; empty
  // when there is no such picture. The source never sees anything of a request but the number.
  using PictureSource = std::function<QByteArray(int n, QByteArray* type)>;
  void setPictures(const QString& kind, PictureSource source) { pictures_.insert(kind, std::move(source)); }
  QByteArray picture(const QString& kind, int n, QByteArray* type) const {
    const auto it = pictures_.constFind(kind);
    return it == pictures_.constEnd() || !*it ? QByteArray() : (*it)(n, type);
  }

 signals:
  void published(const QJsonObject& message);

 private:
  Extras() = default;
  QHash<QString, QJsonObject> latest_;
  QHash<QString, PictureSource> pictures_;
};
}  // namespace remote
