// The followers' messages for the event stream.
#include "remote/RemoteExtras.h"

namespace remote {
Extras& Extras::instance() {
  static Extras* extras = new Extras;
  return *extras;
}

void Extras::publish(const QString& kind, QJsonObject message) {
  message[QStringLiteral("type")] = kind;
  if (latest_.value(kind) == message) return;
  latest_.insert(kind, message);
  emit published(message);
}
}  // namespace remote
