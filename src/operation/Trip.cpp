// The bus's state and its commands.
#include "operation/Trip.h"

#include <utility>

#include "operation/RouteFiles.h"
#include "platform/Clock.h"
#include "platform/Wait.h"
#include "settings/Options.h"
#include "sound/mdlM_Tape.h"
#include "sound/mdlSndAPI.h"

namespace operation {

Trip& Trip::instance() {
  static Trip* trip = new Trip;  // lives to the end of the process, like the windows
  return *trip;
}

Trip::Trip() {
  // The desk's state follows its own signals, so whoever announces a row keeps it right.
  connect(this, &Trip::announcementStarted, this, [this](int position, const QString& text) {
    desk_.speaking = position;
    desk_.text = text;
  });
  connect(this, &Trip::announcementEnded, this, [this](int position) {
    if (desk_.speaking != position) return;
    desk_.speaking = 0;
    desk_.text.clear();
  });
  mdlM_Tape::Observer o;
  o.voice = [this](bool usable) {
    desk_.usable = usable;
    deskGroup_ = usable;
    emit stateChanged();
  };
  o.table = [this](mdlM_Tape::Load result) {
    if (result == mdlM_Tape::Load::Skipped) return;
    if (result == mdlM_Tape::Load::Failed)
      deskGroup_ = false;  // the buttons cannot be reached now (the table was emptied too)
    else if (mdlM_Tape::VoiceUsable())
      deskGroup_ = deskButtons_ = true;
    emit stateChanged();
  };
  o.started = [this](int position, const QString& text) { emit announcementStarted(position, text); };
  o.ended = [this](int position) { emit announcementEnded(position); };
  mdlM_Tape::setObserver(std::move(o));
}

const FareRow& Trip::fareRow(int row) const {
  static const FareRow none;
  return row >= 1 && row <= DataIo::kRows ? route_.FareData[size_t(row)] : none;
}
const FareRow* Trip::fareRows() const { return &route_.FareData[1]; }
QString Trip::routeText() const { return route_.RouteText; }
QString Trip::routeNumber() const { return routefiles::number(route_.RouteText); }
int16_t Trip::section() const { return route_.Section; }
int16_t Trip::curStop() const { return route_.CurStop; }
int16_t Trip::stopCount() const { return route_.StopCount; }

bool Trip::enabled(Op op) const {
  if (locked_) return false;
  const int k = int(op);
  if (k <= int(Op::Reset)) return facesEnabled();
  switch (op) {
    case Op::Back:
    case Op::Next:
      return stepsEnabled();
    case Op::LateNight:
      return !cleared_;
    case Op::Clear:
      return clearOn_;
    case Op::Backlight0:
    case Op::Backlight1:
    case Op::Backlight2:
      return true;
    case Op::DeskBack:
    case Op::DeskNext:
    case Op::DeskStop:
    case Op::DeskAdjust:
      return deskGroup_ && deskButtons_;
    default:
      return false;
  }
}

QString Trip::cellText(int c) const {
  if (c < 1 || c > 30) return QString();
  return format_ ? format_(c, cellValues_[c]) : cellValues_[c].toString();
}

void Trip::setCellFormat(std::function<QString(int, const QVariant&)> format) { format_ = std::move(format); }

void Trip::setCell(int cell, const QVariant& v) {
  if (cell >= 0 && cell <= 30) cellValues_[cell] = v;
}

bool Trip::setRoute(const QString& routeText, const QString& sectionText) {
  mdlSndAPI::PlaySnd(options::values().Sound.txtSelectSound0, QStringLiteral("S1"), 0, 0);
  const QString fareDir = options::fareFolder();
  const QString tapeDir = options::tapeFolder();
  int s = sectionText.toInt();
  if (s == 0) s = 1;
  if (s > 300) s = 300;
  route_.RouteText = routeText;
  route_.Section = int16_t(s);
  // The desk's state follows through its observer.
  mdlM_Tape::LoadTapeData(routefiles::path(tapeDir, routefiles::Kind::Announcements, routeText),
                          routefiles::path(tapeDir, routefiles::Kind::Readings, routeText));
  if (!DataIo::LoadFareFile(route_, routefiles::path(fareDir, routefiles::Kind::Fares, routeText), route_.Section))
    return false;
  shown_ = StopView();
  phase_ = Phase::Next;
  emit routeSet(route_.RouteText, route_.Section, route_.StopCount);
  lampTest_ = true;
  for (int i = 1; i <= 30; ++i) setCell(i, QString(8, u'8'));
  emit lampTest(true);
  wait::DoEvents();
  wait::Wait(3000);
  for (int i = 1; i <= 30; ++i) setCell(i, 0);
  lampTest_ = false;
  emit lampTest(false);
  stepsOn_ = clearOn_ = true;
  emit stateChanged();
  const SeirikenPrevInfo& date = options::values().SeirikenPrev;
  ticketDate_ = date.Option4_2 != 0 ? date.Label10 : clk::todayMdy();
  refresh(route_.CurStop + 1);
  return true;
}

void Trip::key(int k) {
  mdlSndAPI::PlaySnd(options::values().Sound.txtSelectSound1, QStringLiteral("S1"), 0, 0);
  if (k == 10) {
    entry_.target = Entry::Target::Route;
    entry_.route.clear();
  } else if (k == 11) {
    entry_.target = Entry::Target::Section;
    entry_.section.clear();
  } else if (k >= 0 && k <= 9) {
    QString& target = entry_.target == Entry::Target::Route ? entry_.route : entry_.section;
    const int limit = entry_.target == Entry::Target::Route ? 5 : 3;
    if (target.size() >= limit) return;  // a digit beyond the display's room only sounds
    target += QString::number(k);
  } else {
    return;
  }
  emit entryChanged(entry_);
}

bool Trip::resetFromEntry() { return setRoute(entry_.route, entry_.section); }

namespace {
// The step sound for the stop just reached: the same sound always, or the one chosen by the stop's
// data column; none for another value there.
void playStepSound(const FareRow& r) {
  const SoundInfo& snd = options::values().Sound;
  int slot = -1;
  if (snd.Option2_0 != 0) {
    slot = 7;
  } else {
    const int k = snd.Combo1 + 1;
    if (k >= 1 && k <= DataIo::kCols) {
      const int v = r.Col[size_t(k)];
      if (v >= 1 && v <= 3) slot = 7 + v;
    }
  }
  const QString* stepSound[4] = {&snd.txtSelectSound7, &snd.txtSelectSound8, &snd.txtSelectSound9,
                                 &snd.txtSelectSound10};
  if (slot >= 0) mdlSndAPI::PlaySnd(*stepSound[slot - 7], QStringLiteral("S2"), snd.Option6_0 != 0 ? 1 : 0, 0);
}
}  // namespace

bool Trip::stepForward() {
  if (!(route_.CurStop + 1 < route_.StopCount)) return false;
  route_.CurStop = int16_t(route_.CurStop + 1);
  playStepSound(fareRow(route_.CurStop + 1));
  refresh(route_.CurStop + 1);
  return true;
}

bool Trip::stepBack() {
  if (route_.CurStop == 0) return false;
  route_.CurStop = int16_t(route_.CurStop - 1);
  playStepSound(fareRow(route_.CurStop + 1));
  refresh(route_.CurStop + 1);
  return true;
}

void Trip::setLateNight(bool on) {
  if (on == lateNight_) return;
  lateNight_ = on;
  emit lateNightChanged(on);
}

void Trip::setDisplayClear(bool on) {
  if (on == cleared_) return;
  cleared_ = on;
  if (on) {
    if (refreshing_) pendingRow_ = -1;  // the running refresh must not draw its name over the blank board
    for (int i = 1; i <= 30; ++i) setCell(i, QString());
    deskGroup_ = false;
  } else {
    deskGroup_ = mdlM_Tape::VoiceUsable();
  }
  emit displayCleared(on);
  emit stateChanged();
  if (!on) refresh(route_.CurStop + 1);
}

void Trip::setBacklight(int state) {
  if (state < 0 || state > 2) return;
  backlight_ = state;
  emit backlightChanged(state);
}

void Trip::deskNext() {
  mdlM_Tape::TapeNext();
  if (mdlM_Tape::GetTapeStep(mdlM_Tape::GetTapePos()) == 1) stepForward();
}

void Trip::deskBack() {
  mdlM_Tape::TapeBack();
  if (mdlM_Tape::GetTapeStep(mdlM_Tape::GetTapePos()) == 1) stepBack();
}

void Trip::deskStop() { mdlM_Tape::TapeStop(); }

void Trip::initDesk() { mdlM_Tape::InitVoice(); }  // the desk's state follows through its observer

void Trip::setLocked(bool on) {
  if (on == locked_) return;
  locked_ = on;
  emit stateChanged();
}

StopView Trip::compose(int row) const {
  StopView v;
  const options::Record& opt = options::values();
  const FareRow& r = fareRow(row);
  v.row = row;
  v.name = r.StopName;
  v.lateNight = lateNight_;
  for (int i = std::max<int>(1, route_.Section); i <= 30; ++i) {
    const int f = r.Col[size_t(i)];
    // Doubling in full width: a late-night fare above the 16-bit range still shows its true value.
    v.written[size_t(i)] = v.lateNight && f != -1 ? 2 * f : f;
  }
  // The information digits, in table order: a later one wins a cell.
  const DegitInfo& info = opt.Degit;
  auto cell = [](int16_t combo) { return size_t(qBound(0, combo + 1, 30)); };
  if (info.Check3_0 == 1) v.written[cell(info.Combo4_0)] = info.Check3_4 == 1 ? row - 1 : row;
  if (info.Check3_1 == 1) v.written[cell(info.Combo4_1)] = int(r.SeiriNum);
  if (info.Check3_2 == 1) v.written[cell(info.Combo4_2)] = route_.RouteText;
  if (info.Check3_3 == 1) {
    const int k = qBound(0, info.Combo4_4 + 1, DataIo::kCols);
    v.written[cell(info.Combo4_3)] = int(r.Col[size_t(k)]);
  }
  return v;
}

// The refresh lets pending input through before the name is drawn, so a step keyed during a wait (the
// lamp test, a synchronous step sound) or a burst of keys arrives in the middle of it. A refresh asked for
// while one runs only records its row; the running one starts over with the latest row, so the name and
// the fares on the board always belong to one and the same stop. Every row the board draws is announced
// at once, before the pass of events that paints it: followers paint in the same pass.
void Trip::refresh(int row) {
  if (row < 1 || row > DataIo::kRows) return;
  if (refreshing_) {
    pendingRow_ = row;
    return;
  }
  refreshing_ = true;
  pendingRow_ = 0;
  for (;;) {
    StopView v = compose(row);
    for (int i = 0; i <= 30; ++i)
      if (v.written[size_t(i)].isValid()) cellValues_[i] = v.written[size_t(i)];
    for (int i = 1; i <= 30; ++i) v.cells[size_t(i)] = cellText(i);
    emit stopShowing(v);
    const bool newStop = v.row != shown_.row;
    shown_ = v;
    emit stopShown(v);
    if (newStop) {
      phase_ = Phase::Next;
      emit phaseChanged(phase_, v.row);
    }
    wait::DoEvents();
    if (pendingRow_ == 0) break;
    row = std::exchange(pendingRow_, 0);
    if (row < 0) break;  // display clear came last: the board stays blank
  }
  refreshing_ = false;
}

void Trip::setPhase(Phase phase) {
  if (shown_.row == 0 || phase == phase_) return;
  phase_ = phase;
  emit phaseChanged(phase_, shown_.row);
}

void Trip::clearRouteForTests() { route_ = DataIo::Route(); }

void Trip::resetForTests() {
  cellValues_ = QVector<QVariant>(31);
  lateNight_ = cleared_ = lampTest_ = locked_ = false;
  backlight_ = 0;
  stepsOn_ = clearOn_ = deskGroup_ = deskButtons_ = false;
  desk_ = DeskState();
  entry_ = Entry();
  ticketDate_.clear();
  shown_ = StopView();
  phase_ = Phase::Next;
  refreshing_ = false;
  pendingRow_ = 0;
}
}  // namespace operation
