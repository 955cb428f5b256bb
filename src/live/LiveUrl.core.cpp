// What of a feed's URL may be shown and saved.
#include <QUrlQuery>

#include "live/LiveNet.h"

namespace live {
// Makes the two reduced forms of a feed's URL. For display the whole query goes and a bare mark
// shows there was one, so /feed?id=5 reads /feed?….
QString shownUrl(const QUrl& url) {
  QUrl u = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
  QString s = u.toString();
  if (url.hasQuery()) s += QStringLiteral("?…");
  return s;
}

QUrl savedUrl(const QUrl& url) {
  QUrl u = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
  QUrlQuery q(u);
  const auto items = q.queryItems(QUrl::FullyEncoded);
  QUrlQuery kept;
  for (const auto& [name, value] : items) {
    const QString n = name.toLower();
    // The match is on any part of the lowercased name: apiKey=1&agency=5 keeps only agency=5.
    if (n.contains(QLatin1String("key")) || n.contains(QLatin1String("token")) || n.contains(QLatin1String("secret")) ||
        n.contains(QLatin1String("password")) || n.contains(QLatin1String("auth")))
      continue;
    kept.addQueryItem(name, value);
  }
  // A null string removes the query altogether, so no lone question mark is left at the end.
  u.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
  if (kept.isEmpty()) u.setQuery(QString());
  return u;
}
}  // namespace live
