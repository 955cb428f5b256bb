// The control panel's right-click menu entries.
#include "panel/PanelMenu.h"

#include <QAction>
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

void fill(QMenu* menu) {
  menu->clear();
  for (const Entry& e : list()) {
    if (e.separatorBefore && !menu->isEmpty()) menu->addSeparator();
    QAction* a = menu->addAction(e.text);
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
