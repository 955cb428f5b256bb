// Face requests: Windows names first, then IPA faces.
#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QStringList>
#include <thread>

QString faceName(JFace face) {
  switch (face) {
    case JFace::Gothic:
      return QStringLiteral("ＭＳ ゴシック");
    case JFace::Mincho:
      return QStringLiteral("ＭＳ 明朝");
    case JFace::PGothic:
      return QStringLiteral("ＭＳ Ｐゴシック");
  }
  return {};
}

static QStringList families(JFace face) {
  switch (face) {
    case JFace::Gothic:
      return {faceName(face), QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")};
    case JFace::Mincho:
      return {faceName(face), QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")};
    case JFace::PGothic:
      return {faceName(face), QStringLiteral("IPAPGothic"), QStringLiteral("IPAPゴシック"),
              QStringLiteral("IPAGothic")};
  }
  return {};
}

QFont jfont(JFace face, int pixelSize, bool bold) {
  QFont f;
  f.setFamilies(families(face));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

QFont jfont(const QString& name, int pixelSize, bool bold) {
  if (name == faceName(JFace::Mincho)) return jfont(JFace::Mincho, pixelSize, bold);
  if (name == faceName(JFace::PGothic)) return jfont(JFace::PGothic, pixelSize, bold);
  return jfont(JFace::Gothic, pixelSize, bold);
}

void preloadFontConfiguration() {
  // Qt's font database reads the same configuration at its first font; fontconfig keeps one current
  // configuration for the process, so whichever finishes first serves both.
  std::thread([] { FcInit(); }).detach();
}
