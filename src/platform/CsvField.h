// One field of a CSV record as written to a file: quoted, with its quotes doubled, only when it holds
// a comma, a quote or a line end, starts with '#' (a comment to the readers) or has blanks at its
// edges (which readers drop from unquoted fields), so plain fields stay readable in any editor.
#pragma once
#include <QString>

namespace csv {
inline QString field(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
      !s.contains(QLatin1Char('\r')) && !s.startsWith(QLatin1Char('#')) && s.trimmed() == s)
    return s;
  QString q = s;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}
}  // namespace csv
