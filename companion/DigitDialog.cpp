// Call_dlg100: the settings dialog of one digit cell (how 0, -1 and a blank show, blank cells kept at
// the right, zero filling). Modal; OK hands back the three values as the dialog shows them and returns
// 1, キャンセル hands back the values the cell had and returns 0.
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

#include "platform/TZP4Res.h"

namespace {

class DigitDialog : public QDialog {
 public:
  DigitDialog(QWidget* owner, int keta, int zeroMode, int shift, int fillZero) : QDialog(owner) {
    setObjectName(QStringLiteral("dlg100"));
    setWindowTitle(QStringLiteral("数字表示の設定"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);

    auto* box = new QGroupBox(QStringLiteral("ゼロの表示 (ZeroMode)"), this);
    auto* boxLay = new QVBoxLayout(box);
    static const char* const kModes[4] = {
        "0: 0 と空欄は消灯する",
        "1: 0 と空欄を「0」と表示する",
        "2: -1 を「0」と表示し、0 は消灯する",
        "3: -1・0・空欄をどれも「0」と表示する",
    };
    zeroModeGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
      optZeroMode[size_t(i)] = new QRadioButton(QString::fromUtf8(kModes[i]), box);
      optZeroMode[size_t(i)]->setObjectName(QStringLiteral("optZeroMode%1").arg(i));
      zeroModeGroup_->addButton(optZeroMode[size_t(i)], i);
      boxLay->addWidget(optZeroMode[size_t(i)]);
    }
    // A mode the dialog does not know (read raw from a layout) shows no selection and is kept.
    if (zeroMode >= 0 && zeroMode < 4) optZeroMode[size_t(zeroMode)]->setChecked(true);
    lay->addWidget(box);

    auto* form = new QFormLayout;
    const int cells = keta > 0 ? keta : 1;
    spnShift = new QSpinBox(this);
    spnShift->setObjectName(QStringLiteral("spnShift"));
    spnShift->setRange(0, cells - 1);
    spnShift->setValue(qBound(0, shift, cells - 1));
    spnFillZero = new QSpinBox(this);
    spnFillZero->setObjectName(QStringLiteral("spnFillZero"));
    spnFillZero->setRange(0, keta > 0 ? keta : 0);
    spnFillZero->setValue(qBound(0, fillZero, spnFillZero->maximum()));
    form->addRow(QStringLiteral("右端の空き桁 (Shift):"), spnShift);
    form->addRow(QStringLiteral("ゼロ詰めの桁数 (0 で詰めない):"), spnFillZero);
    form->addRow(QStringLiteral("桁数:"), new QLabel(QString::number(keta), this));
    lay->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
  }

  // The chosen zero mode, or fallback when none is selected.
  int zeroMode(int fallback) const { return zeroModeGroup_->checkedId() >= 0 ? zeroModeGroup_->checkedId() : fallback; }

  std::array<QRadioButton*, 4> optZeroMode{};
  QSpinBox* spnShift = nullptr;
  QSpinBox* spnFillZero = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  QButtonGroup* zeroModeGroup_ = nullptr;
};

}  // namespace

qint32 Call_dlg100(QWidget* owner, qint16 keta, qint16* zeroMode, qint16* shift, qint16* fillZero) {
  const qint16 zm = zeroMode ? *zeroMode : 0, sh = shift ? *shift : 0, fz = fillZero ? *fillZero : 0;
  DigitDialog dlg(owner ? owner->window() : nullptr, keta, zm, sh, fz);
  // The caller stores whatever comes back, so a cancelled dialog must hand back the cell's own values
  // untouched (even those the spin boxes could not show, such as a negative shift).
  if (dlg.exec() != QDialog::Accepted) return 0;
  if (zeroMode) *zeroMode = qint16(dlg.zeroMode(zm));
  if (shift) *shift = qint16(dlg.spnShift->value());
  if (fillZero) *fillZero = qint16(dlg.spnFillZero->value());
  return 1;
}
