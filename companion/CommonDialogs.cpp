// The companion library's colour, file and folder dialogs: Qt's own dialogs, with the library's
// calling conventions (COLORREF colours, Shift_JIS texts, NUL-separated filter pairs).
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/Controls.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"

namespace {
// "desc\0pattern\0desc\0pattern\0\0" to the dialog's filters. A description that already ends in
// its pattern in brackets is shown as it is; the dialog takes the patterns from the brackets.
QStringList nameFilters(const QByteArray& filter) {
  QList<QByteArray> parts = filter.split('\0');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = sjis::decode(parts[i]);
    QString pattern = sjis::decode(parts[i + 1]);
    if (desc.isEmpty() && pattern.isEmpty()) break;  // the closing NUL
    pattern.replace(QChar(';'), QChar(' '));
    if (pattern.trimmed().isEmpty()) pattern = QStringLiteral("*");
    const QString bracket = QStringLiteral("(") + pattern + QStringLiteral(")");
    out << (desc.endsWith(bracket) ? desc : desc + QStringLiteral(" ") + bracket);
  }
  return out;
}
// The settings and the companion's callers hold paths in code page 932. A path with a character
// the code page cannot hold would be stored and used with "?" in its place and name nothing, so
// the dialog refuses it, naming the character; true when path may be handed back.
bool holdable(QWidget* owner, const QString& path) {
  const char32_t c = sjis::firstUnholdable(path);
  if (c == 0) return true;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("使えない文字"),
                  QStringLiteral("選んだパスには、設定に記録できない文字「%1」(U+%2) が含まれています。\n\n"
                                 "この文字を含まない名前のフォルダーやファイルを選んでください。\n%3")
                      .arg(QString::fromUcs4(&c, 1))
                      .arg(uint(c), 4, 16, QLatin1Char('0'))
                      .arg(QDir::toNativeSeparators(path)),
                  QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("unholdablePath"));
  box.exec();
  return false;
}
}  // namespace

qint32 Tz3ChooseColor(QWidget* owner, quint32* color, quint32* custColors16) {
  if (!color) return 0;
  if (custColors16)
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, colorRef(custColors16[i]));
  QColorDialog dlg(colorRef(*color), owner);
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  const bool chosen = dlg.exec() == QDialog::Accepted;
  // The caller keeps the table: it gets back whatever the operator put into it, chosen or not.
  if (custColors16)
    for (int i = 0; i < 16; ++i) custColors16[i] = toColorRef(QColorDialog::customColor(i));
  if (!chosen) return 0;
  *color = toColorRef(dlg.selectedColor());
  return 1;
}

QByteArray Tz3FileDlg(QWidget* owner, qint32, const QByteArray& filter, const QByteArray& initial,
                      const QByteArray& title) {
  QFileDialog dlg(owner, sjis::decode(title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList filters = nameFilters(filter);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  // Patterns such as "*.4SP" name files that other systems write in any case.
  dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
  if (!initial.isEmpty()) dlg.selectFile(sjis::decode(initial));
  // A refused choice opens the dialog again where it was, until a usable file or a cancel.
  for (;;) {
    if (dlg.exec() != QDialog::Accepted) return {};
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return {};
    if (holdable(&dlg, files.first())) return sjis::encode(QDir::toNativeSeparators(files.first()));
  }
}

QByteArray Tz3FolderDlg(QWidget* owner, const QByteArray& prompt) {
  QString dir;
  do {
    dir = QFileDialog::getExistingDirectory(owner, sjis::decode(prompt), dir,
                                            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dir.isEmpty()) return {};
  } while (!holdable(owner, dir));
  return sjis::encode(QDir::toNativeSeparators(dir));
}
