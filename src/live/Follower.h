// Live following: polls a realtime feed (or listens to gpsd), finds the chosen vehicle, and steps
// the bus through operation::Trip as the tracker decides: a step when the vehicle has left a stop
// (次は), まもなく when it is close, ただいま when it stands at the stop. The board holds on stale
// data or when the data stops, and following ends with the vehicle's trip.
#pragma once
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <memory>
#include <optional>

#include "live/LiveSettings.h"
#include "live/Realtime.h"
#include "live/Tracker.h"

namespace live {
class Net;

enum class State { Idle, Waiting, Following, Unreachable, VehicleGone, Ended };
// "追従中", "データ待ち" ...
QString stateText(State s);

struct Source {
  Settings::Source kind = Settings::Source::Feed;
  QUrl url, tripUrl;
  QByteArray keyHeader, keyValue;
  QString vehicle;  // the vehicle's key to follow; empty: chosen later
  QString gpsdHost = QStringLiteral("127.0.0.1");
  quint16 gpsdPort = 2947;
};

class Follower : public QObject {
  Q_OBJECT
 public:
  static Follower& instance();
  // Starts on the route the trip has set, from its side file; false with error set (Japanese).
  bool start(const Source& source, const Settings& settings, QString& error);
  void stop(const QString& why = {});
  bool running() const { return running_; }
  // Polls the feed at once (the next poll is planned from this one).
  void pollNow();
  // Chooses the vehicle to follow by its key (from vehicles()).
  void choose(const QString& key);

  // What the status window shows.
  State state() const { return state_; }
  QString why() const { return why_; }
  QString sourceText() const;
  QString vehicleKey() const { return vehicle_; }
  QString vehicleText() const;
  QDateTime positionTime() const;  // invalid when none yet
  double distance() const { return distance_; }
  QVector<Vehicle> vehicles() const { return serving_; }  // of the last poll, serving the route
  QStringList log() const { return log_; }
  int pollIntervalMs() const { return poll_.interval(); }
  // The stop's name on the board for a row of the route (for the vehicle list).
  QString stopName(int row) const;
  const RouteStops& stops() const { return stops_; }

  // Tests: the network client to use instead of the module's (not owned; null: the module's).
  void setNetForTests(Net* net) { testNet_ = net; }

 signals:
  void changed();          // the state or any shown value changed
  void vehiclesChanged();  // a poll brought the list of vehicles
  void logged(const QString& line);
  void polled();           // a poll ended (whatever it brought)

 private:
  Follower();
  ~Follower() override;
  Net* net(QString& why);
  void onReply(bool vehiclesUrl, bool ok, const QByteArray& body, const QString& error);
  void takeFeed(const Feed& f);
  void onGpsdLine(const QByteArray& line);
  void follow(const Observation& obs, const QString& from);
  void setState(State s, const QString& why);
  void addLog(const QString& text);
  void planNext(qint64 headerTime);
  void tick();

  std::unique_ptr<Net> ownNet_;
  Net* testNet_ = nullptr;
  bool running_ = false;
  Source source_;
  Settings settings_;
  RouteStops stops_;
  std::optional<Tracker> tracker_;
  QString vehicle_;
  Vehicle lastVehicle_;
  bool haveVehicle_ = false;
  qint64 lastObsTime_ = 0;  // seconds since 1970 of the last position followed
  double distance_ = -1;
  QVector<Vehicle> serving_;
  QVector<TripProgress> progress_;
  State state_ = State::Idle;
  QString why_;
  QStringList log_;
  QTimer poll_, tick_;
  qint64 lastHeader_ = 0, feedPeriod_ = 0;
  bool waitingTrips_ = false;
  QByteArray pendingVehicles_;
  int generation_ = 0;
};

// The panel's menu entry 実車に合わせて運行... and the status window.
void install();
// 584 --live URL --route N [--vehicle ID]: sets the route, opens the window and follows.
void startFromCommandLine(const QString& url, const QString& route, const QString& vehicle);
}  // namespace live
