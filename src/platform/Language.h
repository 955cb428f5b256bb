// The user interface's language: Japanese (the source texts, and the default) or English, from
// the translation embedded in the program (translations/tarvel_en.ts, built into :/i18n).
// The board, the LCD board and the announcements are the bus's and are never translated.
#pragma once

#include <QString>

class QCoreApplication;

namespace language {
// "en" or "ja" from the command line (--lang en, --lang=en), or an empty string without the option.
QString fromArguments(int argc, char** argv);
// English when choice is "en", Japanese when it is anything else but empty; without a choice,
// English when the desktop's language is English.
bool wantsEnglish(const QString& choice);
// Installs the texts of the chosen language (the program's own and Qt's dialogs and buttons) and
// the matching default locale. Call it before the first window is made. False when the English
// texts could not be loaded (the program then stays Japanese).
bool install(QCoreApplication& app, bool english);
// Whether the English texts are installed.
bool english();
}  // namespace language
