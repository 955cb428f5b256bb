// The settings file: SaveIni and LoadIni, and the copies between the records and the control panel.
// The dialog's half (GetOptionInfo/SetOptionInfo) lives with the dialog in frmOption.cpp.
#include "settings/mdlIniIo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>
#include <new>

#include "board/Form1.h"
#include "forms.h"
#include "operation/frmCtl.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "platform/Paths.h"
#include "platform/RtError.h"
#include "settings/frmOption.h"

namespace mdlIniIo {
IniFile Ini;

namespace {
QString overrideName;

QString failureText(const RtError& e) {
  return QStringLiteral("エラー Code:") + QString::number(e.Number) + QStringLiteral("\r\n内容:") + e.Description;
}

}  // namespace

QString IniFileName() {
  if (!overrideName.isEmpty()) return overrideName;
  return paths::besideExe(QStringLiteral(".in4"));
}

void setIniFileNameForTests(const QString& name) { overrideName = name; }

void SaveIni() {
  try {
    Ini.Cells = {};
    Form1& board = Forms::Form1();
    for (int i = 1; i <= 30; ++i) {
      DegitCellInfo& c = Ini.Cells[i - 1];
      c.ZeroMode = board.Degit[i]->ZeroMode();
      c.Shift = board.Degit[i]->Shift();
      c.FillZero = board.Degit[i]->FillZero();
    }
    Forms::frmOption().GetOptionInfo();
    Forms::frmCtl().GetCtrlDataInfo();
    board.GetFormInfo();

    const QByteArray bytes = ini::serialize(Ini);
    // Written aside and put in place only when whole: a failed save leaves the last good file as it was
    // (the old way cut the file to nothing first and lost it on a full disk).
    // Unbuffered, so a refused write shows at the write: a failure met only while flushing inside
    // commit() goes unnoticed by QSaveFile here and would put the cut file in place.
    QSaveFile file(IniFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) rtRaise(rtFromFile(file, true));
    for (qsizetype done = 0; done < bytes.size();) {
      const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
      if (n <= 0) rtRaise(rtFromFile(file, true));  // a second try after a short write names the cause
      done += n;
    }
    if (!file.commit()) rtRaise(rtFromFile(file, true));
  } catch (const RtException& e) {
    MsgBox(failureText(e.error()), mb::OKOnly);
  } catch (const std::bad_alloc&) {
    MsgBox(failureText(rtError(rt::OutOfMemory)), mb::OKOnly);
  }
}

void LoadIni() {
  Ini.Cells = {};
  const QString name = IniFileName();
  if (name.isEmpty() || !QFileInfo::exists(name)) return;  // no settings yet: the start-up values stay
  try {
    // The file is read whole before anything is applied; a short file fails here with nothing applied.
    QByteArray bytes;
    {
      QFile file(name);
      if (!file.open(QIODevice::ReadOnly)) rtRaise(rtFromFile(file));
      bytes = file.readAll();
      if (file.error() != QFileDevice::NoError) rtRaise(rtFromFile(file));
    }
    if (const int rc = ini::parse(bytes, Ini)) rtRaise(rc);

    Form1& board = Forms::Form1();
    const auto& d = Ini.Degit;
    for (int i = 1; i <= 30; ++i) {
      M_Degit* cell = board.Degit[i];
      const DegitCellInfo& c = Ini.Cells[i - 1];
      cell->setZeroMode(c.ZeroMode);
      cell->setShift(c.Shift);
      cell->setFillZero(c.FillZero);
      cell->setColours(d.Command8[0], d.Command8[1], d.Command8[2]);
      // A blank that no zero mode touches: the cells stay dark until the first route.
      cell->setValue(QString(QChar(' ')));
    }
    for (M_Degit* clock : board.TimeDegit) {
      clock->setColours(d.Command8[0], d.Command8[1], d.Command8[2]);
    }
    board.ChimeiCtl->setBackColor(Ini.Chimei.Command9[0]);
    board.ChimeiCtl->setForeColor(Ini.Chimei.Command9[1]);

    frmOption& dlg = Forms::frmOption();
    dlg.SetOptionInfo();
    Forms::frmCtl().SetCtrlDataInfo();
    board.SetFormInfo();
    dlg.SetProp();
  } catch (const RtException& e) {
    if (e.number() == rt::BadFileName || e.number() == rt::FileNotFound) return;
    MsgBox(failureText(e.error()) + QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()"), mb::OKOnly);
  } catch (const std::bad_alloc&) {
    MsgBox(failureText(rtError(rt::OutOfMemory)) + QStringLiteral("\r\nモジュール:mdlIniIo.LoadIni()"), mb::OKOnly);
  }
}
}  // namespace mdlIniIo

// The control panel's record.
void frmCtl::GetCtrlDataInfo() {
  CtrlDataInfo& r = mdlIniIo::Ini.CtrlData;
  r.Left = pxToTw(pos().x());
  r.Top = pxToTw(pos().y());
  r.HScroll1_0 = HScroll1[0]->position();
  r.HScroll1_1 = HScroll1[1]->position();
  r.HiddenFace = HiddenFace;
  r.Check4 = int16_t(chk(Check4));
  r.Check2 = int16_t(chk(Check2));
}

void frmCtl::SetCtrlDataInfo() {
  const CtrlDataInfo& r = mdlIniIo::Ini.CtrlData;
  move(tw(r.Left), tw(r.Top));
  // The bar positions are 16-bit on the control: a larger stored value overflows, one outside the
  // bar's range is refused; Qt would clamp both silently.
  for (int i = 0; i < 2; ++i) {
    const int32_t v = i == 0 ? r.HScroll1_0 : r.HScroll1_1;
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) rtRaise(rt::Overflow);
    if (v < HScroll1[i]->minimum() || v > HScroll1[i]->maximum()) rtRaise(rt::InvalidPropertyValue);
    HScroll1[i]->setPosition(v);  // a changed position runs the bars' change reaction
  }
  for (auto [box, v] : {std::pair<QAbstractButton*, int16_t>{Check4, r.Check4}, {Check2, r.Check2}}) {
    if (v < 0 || v > 2) rtRaise(rt::InvalidPropertyValue);
    setChk(box, v);
  }
  // The face switch, replayed also for face 0 so the face in front is the one the operator left
  // there. Only the two faces exist: any other index names a face that is not there.
  if (r.HiddenFace != 0 && r.HiddenFace != 1) rtRaise(rt::InvalidPropertyValue);
  Frame1_DblClick(r.HiddenFace);
}
