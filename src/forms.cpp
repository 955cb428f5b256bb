// The window owner.
#include "forms.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "board/Form1.h"
#include "audio/Mci.h"
#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "panel/frmCtl.h"
#include "preview/Backlight.h"
#include "preview/mdlSeiriken.h"
#include "settings/Options.h"
#include "settings/frmOption.h"
#include "sound/VoiceJTalk.h"

namespace Forms {
namespace {
std::unique_ptr<::Form1> board;
std::unique_ptr<::frmCtl> ctl;
std::unique_ptr<::frmOption> option;
}  // namespace

::Form1& Form1() {
  if (!board) {
    board = std::make_unique<::Form1>();
    ::Form1* b = board.get();
    panelmenu::setBoardWindow(b);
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
    panelmenu::setPanelWindow(ctl.get());
    ctl->Form_Load();
  }
  return *ctl;
}

::frmOption& frmOption() {
  if (!option) {
    option = std::make_unique<::frmOption>();
    option->Form_Load();
    // The dialog shows the option record; its plug-in page the notes of the chosen plug-in.
    options::loadDialog(*option);
    mdlSeiriken::ApplyPlugin(options::values().SeirikenPrev.txtSeiriPlgDir, option.get(), false);
  }
  return *option;
}

void StartUp() {
  VoiceJTalk::startSearch();
  Form1().Form_Load();
  // GStreamer's libraries and plug-in registry load on a worker thread once the windows are up, so
  // that loading does not compete with their first paint; a sound asked for sooner starts it itself
  // and waits for it.
  QTimer::singleShot(300, qApp, [] { mci::startGstreamer(); });
}

bool frmCtlExists() { return bool(ctl); }
bool frmOptionExists() { return bool(option); }

void destroyAll() {
  panelmenu::setPanelWindow(nullptr);
  panelmenu::setBoardWindow(nullptr);
  ctl.reset();
  option.reset();
  board.reset();
  options::resetForTests();
  operation::trip().resetForTests();
}
}  // namespace Forms
