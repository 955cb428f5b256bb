// The window owner.
#include "forms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "board/Form1.h"
#include "board/mdl584_000.h"
#include "platform/Window.h"
#include "audio/Engine.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "panel/frmCtl.h"
#include "preview/Backlight.h"
#include "preview/mdlSeiriken.h"
#include "settings/Options.h"
#include "settings/frmOption.h"
#include "settings/mdlIniIo.h"
#include "sound/VoiceJTalk.h"

namespace Forms {
namespace {
std::unique_ptr<::Form1> board;
std::unique_ptr<::frmCtl> ctl;
std::unique_ptr<::frmOption> option;
}  // namespace

namespace {
// The windows' parts of the settings file, in the order they are saved and restored.
void registerSettingsParts() {
  options::setBacklight([] { return operation::trip().backlight(); },
                        [](int mode) { operation::trip().setBacklight(mode); });
  mdlIniIo::setParts({
      {[](IniFile& f) { Forms::Form1().GetCellInfo(f); }, [](const IniFile& f) { Forms::Form1().SetCellInfo(f); }},
      {&::frmOption::GetOptionInfo, &::frmOption::SetOptionInfo},
      {[](IniFile& f) { Forms::frmCtl().GetCtrlDataInfo(f); },
       [](const IniFile& f) { Forms::frmCtl().SetCtrlDataInfo(f); }},
      {[](IniFile& f) { Forms::Form1().GetFormInfo(f); }, [](const IniFile& f) { Forms::Form1().SetFormInfo(f); }},
      {{}, [](const IniFile&) { ::frmOption::SetProp(); }},
  });
}
}  // namespace

::Form1& Form1() {
  if (!board) {
    registerSettingsParts();
    board = std::make_unique<::Form1>();
    ::Form1* b = board.get();
    panelmenu::setBoardWindow(b);
    ::frmOption::attachBoard(b);
    QObject::connect(&operation::trip(), &operation::Trip::backlightChanged, b,
                     [b](int k) { backlight::apply(*b, k); });
  }
  return *board;
}

// The panel and the dialog run their load reaction when they are first touched; the pointer is
// kept before the load runs, so a load that reaches back to its own window finds it.
::frmCtl& frmCtl() {
  if (!ctl) {
    ctl = std::make_unique<::frmCtl>();
    ctl->boardWindow = [] () -> ::Form1& { return Form1(); };
    ctl->optionsWindow = [] () -> ::frmOption& { return frmOption(); };
    panelmenu::setPanelWindow(ctl.get());
    mdlSeiriken::attachPreview(ctl->picSeirikenPrev, ctl->Combo1);
    ctl->Form_Load();
  }
  return *ctl;
}

::frmOption& frmOption() {
  if (!option) {
    option = std::make_unique<::frmOption>();
    options::attachDialog(option.get());
    option->Form_Load();
    // The dialog shows the option record; its plug-in page the notes of the chosen plug-in.
    options::loadDialog(*option);
    mdlSeiriken::ApplyPlugin(options::values().SeirikenPrev.txtSeiriPlgDir, option.get(), false);
  }
  return *option;
}

void raiseWindows() {
  if (!board || !ctl) return;
  for (QWidget* w : {static_cast<QWidget*>(board.get()), static_cast<QWidget*>(ctl.get())}) {
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
  }
}

void StartUp() {
  VoiceJTalk::startSearch();
  Form1().Form_Load();
  // GStreamer's libraries and plug-in registry load on a worker thread once the windows are up, so
  // that loading does not compete with their first paint; a sound asked for sooner starts it itself
  // and waits for it.
  QTimer::singleShot(300, qApp, [] { audio::startEngine(); });
}

bool frmCtlExists() { return bool(ctl); }
bool frmOptionExists() { return bool(option); }

void destroyAll() {
  panelmenu::setPanelWindow(nullptr);
  mdlSeiriken::attachPreview(nullptr, nullptr);
  options::attachDialog(nullptr);
  ::frmOption::attachBoard(nullptr);
  panelmenu::setBoardWindow(nullptr);
  ctl.reset();
  option.reset();
  board.reset();
  options::resetForTests();
  operation::trip().resetForTests();
}
}  // namespace Forms

// The board's load is the program's start: it makes the control panel and places both windows, so
// it lives here with the owner of the windows.
void Form1::Form_Load() {
  mdl584_000::ResetAllDegit(*this);
  mdl584_000::SetDefaultProp(*this);
  ::frmCtl& panel = Forms::frmCtl();
  move(0, 0);
  auto bottomRight = [&panel] {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = panel.frameGeometry().size().expandedTo(panel.size());
    return QPoint(screen.right() + 1 - outer.width(), screen.bottom() + 1 - outer.height());
  };
  const QPoint placed = bottomRight();
  panel.move(placed);
  // A window manager adds the frame only after the window is shown: place the panel again once
  // its frame is known, unless the settings file has put it somewhere else meanwhile.
  QTimer::singleShot(300, &panel, [&panel, placed, bottomRight] {
    if (panel.pos() == placed && bottomRight() != placed) panel.move(bottomRight());
  });
  win::setRoundRectRegion(this, 0, 0, width(), height(), 2, 2);
  mdlIniIo::LoadIni();
  // The windows appear once their settings are applied: in their saved places, with their saved
  // colours, and not behind a message the load may have shown. The board first, so it is drawn
  // first; the panel in front of it.
  show();
  panel.show();
  panel.raise();
  // Where the frame is known as soon as the window is shown, the panel is placed by it at once.
  if (panel.pos() == placed && bottomRight() != placed) panel.move(bottomRight());
}
