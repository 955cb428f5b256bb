// The speech engine's settings dialog: every change is tried with the test button before OK keeps it.
#include "sound/VoiceDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "export/AnnouncementExport.h"

// The dialog's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
// The sentence to try the voice on stays Japanese: it is what the voice reads.
namespace {
// Shows a speech engine's settings in widgets, lets the user try them, and gives them back as one
// record. The constructor builds the widgets and then fills them from the engine through
// setSettings; settings reads them back. The test and export buttons call settings at each click,
// so they work with unsaved edits. The engine is held by reference and must outlive the dialog.
QString T(const char* japanese) { return QCoreApplication::translate("VoiceDialog", japanese); }
}  // namespace

VoiceDialog::VoiceDialog(VoiceJTalk& engine, QWidget* owner) : QDialog(owner), engine_(engine) {
  setWindowTitle(T("音声の調節"));
  auto* form = new QFormLayout;
  cboVoice = new QComboBox(this);
  // The list shows the bare file name, while the item's data holds the full string that settings
  // returns and setSettings looks up.
  for (const QString& v : VoiceJTalk::installedVoices()) cboVoice->addItem(QFileInfo(v).completeBaseName(), v);
  form->addRow(T("声:"), cboVoice);
  auto spin = [this](double lo, double hi, double step, int decimals, const QString& suffix) {
    auto* s = new QDoubleSpinBox(this);
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setDecimals(decimals);
    s->setSuffix(suffix);
    return s;
  };
  spnSpeed = spin(0.5, 2.0, 0.05, 2, T(" 倍"));
  spnPitch = spin(-12.0, 12.0, 0.5, 1, T(" 半音"));
  spnVolume = spin(-20.0, 10.0, 1.0, 0, QStringLiteral(" dB"));
  form->addRow(T("話す速さ:"), spnSpeed);
  form->addRow(T("声の高さ:"), spnPitch);
  form->addRow(T("音量:"), spnVolume);

  tblReading = new QTableWidget(0, 2, this);
  tblReading->setHorizontalHeaderLabels({T("表記"), T("読み(かな)")});
  tblReading->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  tblReading->verticalHeader()->hide();
  cmdAddReading = new QPushButton(T("追加"), this);
  cmdRemoveReading = new QPushButton(T("削除"), this);
  connect(cmdAddReading, &QPushButton::clicked, this, [this] {
    // The new row has no cell items until something is typed, so settings has to allow for null
    // items.
    tblReading->insertRow(tblReading->rowCount());
    tblReading->setCurrentCell(tblReading->rowCount() - 1, 0);
  });
  connect(cmdRemoveReading, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when no cell is current, and then nothing is removed.
    if (tblReading->currentRow() >= 0) tblReading->removeRow(tblReading->currentRow());
  });
  auto* readingButtons = new QHBoxLayout;
  readingButtons->addStretch();
  readingButtons->addWidget(cmdAddReading);
  readingButtons->addWidget(cmdRemoveReading);

  txtTest = new QLineEdit(QStringLiteral("次は、市役所前です。お降りの方はお知らせください。"), this);
  txtTest->setCursorPosition(0);
  cmdTest = new QPushButton(T("試聴"), this);
  cmdStop = new QPushButton(QStringLiteral("■"), this);
  connect(cmdTest, &QPushButton::clicked, this, &VoiceDialog::cmdTest_Click);
  connect(cmdStop, &QPushButton::clicked, this, [this] { engine_.Stop(); });
  auto* test = new QHBoxLayout;
  test->addWidget(txtTest, 1);
  test->addWidget(cmdTest);
  test->addWidget(cmdStop);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(T("キャンセル"));
  // A button with the action role triggers neither accepted nor rejected, so exporting leaves the
  // dialog open.
  cmdExport = buttons->addButton(T("放送を書き出す..."), QDialogButtonBox::ActionRole);
  connect(cmdExport, &QPushButton::clicked, this, [this] { annexport::exportFromDesk(this, engine_, settings()); });
  // OK and Cancel only close the dialog with their result. Neither hands anything to the engine,
  // so the chosen values have to be taken from settings.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* all = new QVBoxLayout(this);
  all->addLayout(form);
  all->addWidget(new QLabel(T("読みの表（読み違える語の読み方）:"), this));
  all->addWidget(tblReading, 1);
  all->addLayout(readingButtons);
  all->addWidget(new QLabel(T("試聴する文:"), this));
  all->addLayout(test);
  all->addWidget(buttons);
  resize(440, 420);
  // Comes last because setSettings writes to the voice list, the spin boxes and the table, which
  // must all exist by then.
  setSettings(engine.settings());
}

VoiceSettings VoiceDialog::settings() const {
  VoiceSettings s;
  s.voice = cboVoice->currentData().toString();
  s.speed = spnSpeed->value();
  s.pitch = spnPitch->value();
  s.volume = spnVolume->value();
  for (int r = 0; r < tblReading->rowCount(); ++r) {
    const QTableWidgetItem* from = tblReading->item(r, 0);
    const QTableWidgetItem* to = tblReading->item(r, 1);
    const QString text = from ? from->text().trimmed() : QString();
    // A row without a text is left out, but a text without a reading is kept with an empty
    // reading.
    if (!text.isEmpty()) s.readings.append({text, to ? to->text().trimmed() : QString()});
  }
  return s;
}

void VoiceDialog::setSettings(const VoiceSettings& s) {
  int i = cboVoice->findData(s.voice);
  // A stored voice that is not in the list is added to it, so opening the dialog and pressing OK
  // does not lose it. An empty voice not found leaves the index at -1: nothing is selected and
  // settings returns an empty voice again.
  if (i < 0 && !s.voice.isEmpty()) {
    cboVoice->addItem(QFileInfo(s.voice).completeBaseName(), s.voice);
    i = cboVoice->count() - 1;
  }
  cboVoice->setCurrentIndex(i);
  // The spin boxes clamp and round what they are given: a speed of 3.0 becomes 2.0, and a volume
  // of 2.4 becomes 2. settings can therefore return other values than were set here.
  spnSpeed->setValue(s.speed);
  spnPitch->setValue(s.pitch);
  spnVolume->setValue(s.volume);
  // Old rows go first, so that a second call replaces the table instead of adding to it.
  tblReading->setRowCount(0);
  for (const auto& [from, to] : s.readings) {
    const int r = tblReading->rowCount();
    tblReading->insertRow(r);
    tblReading->setItem(r, 0, new QTableWidgetItem(from));
    tblReading->setItem(r, 1, new QTableWidgetItem(to));
  }
}

// The settings go along with this one call, so the test needs no OK first.
void VoiceDialog::cmdTest_Click() { engine_.speakWith(settings(), txtTest->text()); }
