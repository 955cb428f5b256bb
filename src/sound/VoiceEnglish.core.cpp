// Telling English sentences from Japanese ones, and the English synthesiser's command line.
#include "sound/VoiceEnglish.h"

#include <QStandardPaths>
#include <algorithm>

namespace englishvoice {
namespace {
bool isJapanese(char32_t u) {
  return (u >= 0x3000 && u <= 0x30FF) ||  // marks, kana
         (u >= 0x3400 && u <= 0x4DBF) ||  // kanji, extension A
         (u >= 0x4E00 && u <= 0x9FFF) ||  // kanji
         (u >= 0xF900 && u <= 0xFAFF) ||  // compatibility kanji
         (u >= 0xFF01 && u <= 0xFFEF) ||  // full-width forms, half-width kana
         (u >= 0x20000 && u <= 0x3FFFF);  // kanji beyond the basic plane
}
}  // namespace

bool isEnglish(const QString& sentence) {
  const QList<uint> ucs = sentence.toUcs4();
  if (std::any_of(ucs.begin(), ucs.end(), [](uint u) { return isJapanese(u); })) return false;
  return std::any_of(ucs.begin(), ucs.end(), [](uint u) { return (u | 0x20) >= 'a' && (u | 0x20) <= 'z'; });
}

QString executable() {
  static const QString path = QStandardPaths::findExecutable(QStringLiteral("flite"));
  return path;
}

QStringList arguments(const QString& text, double speed, const QString& wavFile) {
  // "slt": of the synthesiser's voices, a speech recogniser understood it best on announcement
  // lines (86 % of the words, as many as from the HTS voice of the same speaker under festival),
  // and it writes a sentence in about 0.06 s, a seventh of festival's time.
  QStringList args{QStringLiteral("-voice"), QStringLiteral("slt")};
  if (speed > 0 && speed != 1.0)
    args << QStringLiteral("--setf") << QStringLiteral("duration_stretch=%1").arg(1.0 / speed);
  args << QStringLiteral("-o") << wavFile << QStringLiteral("-t") << text;
  return args;
}
}  // namespace englishvoice
