/*
 * Turns a command-line choice, or the system locale when that is empty, into a yes or no for
 * English, then swaps translators and default locale to match. The flag english() reports is set
 * by install() from what really loaded, not from what was asked.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace language {
namespace {
bool theEnglish = false;
}  // namespace

QString fromArguments(int argc, char** argv) {
  QString choice;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    // A trailing --lang without a value is ignored; of several options the last wins.
    if (a == "--lang" && i + 1 < argc)
      choice = QString::fromUtf8(argv[++i]);
    else if (a.startsWith("--lang="))
      choice = QString::fromUtf8(a.mid(7));
  }
  return choice;
}

bool wantsEnglish(const QString& choice) {
  // The match is exact: "EN" or "en_US" gives Japanese.
  if (!choice.isEmpty()) return choice == QLatin1String("en");
  return QLocale::system().language() == QLocale::English;
}

bool install(QCoreApplication& app, bool english) {
  // Kept for the program's life: an installed translator must outlive its use.
  static QTranslator program;
  static QTranslator qtOwn;
  // Dropping both first keeps a repeated call from stacking languages.
  app.removeTranslator(&program);
  app.removeTranslator(&qtOwn);
  theEnglish = false;
  if (english && program.load(QStringLiteral(":/i18n/tarvel_en.qm"))) {
    app.installTranslator(&program);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    theEnglish = true;
    return true;
  }
  // Japanese, also for Qt's own dialogs and buttons, whatever the desktop's language.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  if (qtOwn.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtOwn);
  // With english true this is reached only after a failed load, hence false; a missing Qt
  // translation does not count as failure.
  return !english;
}

bool english() { return theEnglish; }
}  // namespace language
