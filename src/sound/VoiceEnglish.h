// English announcement lines: which sentences are English, and the English synthesiser (flite with
// its "slt" voice) that speaks them instead of the Japanese engine.
#pragma once
#include <QString>
#include <QStringList>

namespace englishvoice {
// True for a sentence with a Latin letter and no Japanese character (kana, kanji, full-width forms).
bool isEnglish(const QString& sentence);
// The synthesiser's program, empty when it is not installed.
QString executable();
// Its arguments for writing text to a WAV file at a speaking rate (1.0 as recorded). The text is an
// argument of its own, never parsed by a shell.
QStringList arguments(const QString& text, double speed, const QString& wavFile);
}  // namespace englishvoice
