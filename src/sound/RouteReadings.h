// A route's own readings for the voice (ROUTEyomi.csv beside the announcement file): text to kana,
// applied together with the user's reading table, where the user's entries win.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace routereadings {
using Table = QList<QPair<QString, QString>>;
// "text,reading" a line (UTF-8, a BOM may lead, RFC 4180 quotes, '#' lines are comments); lines
// without both fields are skipped.
Table parse(const QByteArray& bytes);
// The file's table; empty when it is missing, unreadable or larger than a reading table can be.
Table read(const QString& path);
// The user's table and the route's: a route entry goes when the user has the same text or one
// contained in it, so a user's reading is never overridden by a longer route entry around it.
Table merged(const Table& user, const Table& route);
}  // namespace routereadings
