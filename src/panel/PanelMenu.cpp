// The control panel's right-click menu entries.
#include "panel/PanelMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace panelmenu {
namespace {
std::vector<Entry>& list() {
  static std::vector<Entry> l;
  return l;
}
}  // namespace

namespace {
QWidget* thePanel = nullptr;
Form1* theBoard = nullptr;
}  // namespace

void setPanelWindow(QWidget* panel) { thePanel = panel; }
void setBoardWindow(Form1* board) { theBoard = board; }
QWidget* panelWindow() { return thePanel; }
Form1* boardWindow() { return theBoard; }

void add(Entry e) { list().push_back(std::move(e)); }

const std::vector<Entry>& entries() { return list(); }

QString withAccelerator(const QString& text, QString& used) {
  const int amp = text.indexOf(QLatin1Char('&'));
  if (amp >= 0) {
    if (amp + 1 < text.size()) used += text[amp + 1].toUpper();
    return text;
  }
  auto take = [&used](QChar c) {
    c = c.toUpper();
    if (c < QLatin1Char('A') || c > QLatin1Char('Z') || used.contains(c)) return false;
    used += c;
    return true;
  };
  // A letter of the caption itself (GTFS...) where there is one, else the first free letter from the
  // front of the alphabet, shown after the caption as Japanese menus do: 撮影用表示(&A).
  QString caption = text, dots;
  if (caption.endsWith(QStringLiteral("..."))) caption.chop(3), dots = QStringLiteral("...");
  for (int i = 0; i < caption.size(); ++i)
    if (caption[i].unicode() < 128 && caption[i].isLetter() && take(caption[i]))
      return caption.left(i) + QLatin1Char('&') + caption.mid(i) + dots;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (take(QLatin1Char(c))) return caption + QStringLiteral("(&%1)").arg(QLatin1Char(c)) + dots;
  return text;
}

void fill(QMenu* menu) {
  menu->clear();
  QString used;
  for (const Entry& e : list()) {
    if (e.separatorBefore && !menu->isEmpty()) menu->addSeparator();
    // The features register their Japanese captions; the menu shows them in the chosen language.
    const QString text = QCoreApplication::translate("PanelMenu", e.text.toUtf8().constData());
    QAction* a = menu->addAction(withAccelerator(text, used));
    if (e.checked) {
      a->setCheckable(true);
      a->setChecked(e.checked());
    }
    auto action = e.action;
    QObject::connect(a, &QAction::triggered, menu, [action] {
      if (action) action();
    });
  }
}
}  // namespace panelmenu
