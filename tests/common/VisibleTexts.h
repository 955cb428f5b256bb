// Test helper: every text a user can read on a window, collected from its widgets (not from the
// translation file, so a caption that never went through the translation is found too), and
// whether a text is Japanese.
#pragma once
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

namespace visible {
// Kana, kanji, Japanese punctuation and the full- and half-width forms. The ideographic space
// (U+3000) is left out: the dialogs use it only as a blank to make room for a list over it. So is
// the geta mark 〓 (U+3013): it is the mark the board prints for a character it cannot print, and
// the import names it as such in either language.
inline bool japanese(const QString& s) {
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if (u == 0x3013) continue;
    if ((u >= 0x3001 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
        (u >= 0xFF01 && u <= 0xFF9F))
      return true;
  }
  return false;
}

// Window titles, captions of buttons, labels and groups, tab texts, tool tips, the entries of the
// widgets' menus and lists, spin boxes' units, edit fields' hints and table and tree columns, each as "NAME WHAT: TEXT".
inline QStringList texts(QWidget* window) {
  QStringList out;
  auto add = [&out](const QObject* o, const QString& what, const QString& text) {
    if (!text.isEmpty()) out << QStringLiteral("%1 %2: %3").arg(o->objectName(), what, text);
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (w->isWindow()) add(w, QStringLiteral("title"), w->windowTitle());
    add(w, QStringLiteral("tip"), w->toolTip());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      add(w, QString::fromLatin1(w->metaObject()->className()), b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) add(w, QStringLiteral("QLabel"), l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, QStringLiteral("QGroupBox"), g->title());
    if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) add(w, QStringLiteral("tab"), t->tabText(i));
    if (auto* sp = qobject_cast<QDoubleSpinBox*>(w)) add(w, QStringLiteral("suffix"), sp->suffix());
    if (auto* sp = qobject_cast<QSpinBox*>(w)) add(w, QStringLiteral("suffix"), sp->suffix());
    if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) add(w, QStringLiteral("special"), sp->specialValueText());
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) add(w, QStringLiteral("item"), c->itemText(i));
    if (auto* e = qobject_cast<QLineEdit*>(w)) add(w, QStringLiteral("hint"), e->placeholderText());
    if (auto* t = qobject_cast<QTableWidget*>(w))
      for (int i = 0; i < t->columnCount(); ++i)
        if (t->horizontalHeaderItem(i)) add(w, QStringLiteral("column"), t->horizontalHeaderItem(i)->text());
    if (auto* t = qobject_cast<QTreeWidget*>(w))
      for (int i = 0; i < t->columnCount(); ++i) add(w, QStringLiteral("column"), t->headerItem()->text(i));
    for (QAction* a : w->actions()) add(a, QStringLiteral("action"), a->text());
  }
  return out;
}

// The texts of those that are Japanese (the part after "NAME WHAT: ").
inline QStringList japaneseOnes(const QStringList& texts) {
  QStringList left;
  for (const QString& t : texts)
    if (japanese(t.section(QStringLiteral(": "), 1))) left << t;
  return left;
}
}  // namespace visible
