// 運行を録画...: the panel's dialog for a recording. The recording runs in a process of its own (the
// program itself with --record, without a window), so the panel and the board go on as they are
// while it renders; the dialog shows its progress and ends it with 中止.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include "operation/Trip.h"
#include "panel/PanelMenu.h"
#include "platform/AppSettings.h"
#include "platform/Home.h"
#include "platform/Language.h"
#include "platform/MsgBox.h"
#include "record/Recorder.h"

namespace record {
namespace {
// The dialog's texts through the translation (translations/tarvel_en.ts); the Japanese is the source.
QString T(const char* japanese) { return QCoreApplication::translate("RecordDialog", japanese); }

// A static inside the function, so it exists whenever setRecordingProgram or startRecording first
// asks for it. While the path is empty, the recording runs this program's own executable.
QString& recordingProgram() {
  static QString path;
  return path;
}

// The life of a recording hangs on process_: null means idle. startRecording sets it, and finished
// or cancelRecording clears it, whichever comes first; the other then finds null and returns, so
// one recording is never closed twice.
class RecordDialog : public QDialog {
 public:
  RecordDialog() : QDialog(panelmenu::panelWindow()) {
    setWindowTitle(T("運行を録画"));
    setModal(false);
    const auto s = appsettings::open();
    auto* form = new QFormLayout(this);
    route_ = new QLineEdit(this);
    // Typing is held to one to five digits, but a validator still lets the field stand empty, so
    // startRecording checks for that itself.
    route_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,5}")), route_));
    section_ = new QSpinBox(this);
    section_->setRange(1, 300);
    const operation::Trip& trip = operation::trip();
    // A route set on the trip goes before the saved one; without it the last recorded route comes
    // back with section 1. This is read once, when the dialog is made: a route set later does not
    // reach the fields.
    route_->setText(trip.stopCount() > 0 ? trip.routeNumber() : s->value(QStringLiteral("record/route")).toString());
    section_->setValue(trip.stopCount() > 0 ? trip.section() : 1);
    auto* routeRow = new QHBoxLayout;
    routeRow->addWidget(route_);
    routeRow->addWidget(new QLabel(T("区間"), this));
    routeRow->addWidget(section_);
    form->addRow(T("系統:"), routeRow);

    boards_ = combo({{T("運賃表示器と液晶表示器"), QStringLiteral("both")},
                     {T("運賃表示器"), QStringLiteral("seg")},
                     {T("液晶表示器"), QStringLiteral("lcd")}},
                    s->value(QStringLiteral("record/board"), QStringLiteral("both")).toString());
    form->addRow(T("映す表示器:"), boards_);
    // The last entry carries an empty value, and that emptiness is the test used everywhere here
    // for "by scale instead of by size".
    size_ = combo({{QStringLiteral("1920 × 1080"), QStringLiteral("1920x1080")},
                   {QStringLiteral("3840 × 2160"), QStringLiteral("3840x2160")},
                   {T("表示器の大きさ × 倍率"), QString()}},
                  s->value(QStringLiteral("record/size"), QStringLiteral("1920x1080")).toString());
    scale_ = new QSpinBox(this);
    scale_->setRange(1, 8);
    scale_->setSuffix(T(" 倍"));
    // A stored value out of range is pulled in: 20 becomes 8, and text that is no number reads as
    // 0 and becomes 1.
    scale_->setValue(std::clamp(s->value(QStringLiteral("record/scale"), 2).toInt(), 1, 8));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size_, 1);
    sizeRow->addWidget(scale_);
    form->addRow(T("画像の大きさ:"), sizeRow);
    auto followSize = [this] { scale_->setEnabled(size_->currentData().toString().isEmpty()); };
    connect(size_, &QComboBox::currentIndexChanged, this, followSize);
    // The signal tells only of later changes, so the state for the restored choice is set by hand
    // once.
    followSize();
    fps_ = combo({{QStringLiteral("24"), QStringLiteral("24")},
                  {QStringLiteral("25"), QStringLiteral("25")},
                  {QStringLiteral("30"), QStringLiteral("30")},
                  {QStringLiteral("50"), QStringLiteral("50")},
                  {QStringLiteral("59.94"), QStringLiteral("59.94")},
                  {QStringLiteral("60"), QStringLiteral("60")}},
                 s->value(QStringLiteral("record/fps"), QStringLiteral("30")).toString());
    form->addRow(T("毎秒のコマ数:"), fps_);
    // Transparency is not offered: the recorder writes it only as a folder of pictures, while
    // startRecording takes only video file names.
    background_ = combo({{T("緑（クロマキー）"), QStringLiteral("green")},
                         {T("青（クロマキー）"), QStringLiteral("blue")},
                         {T("灰色の枠"), QStringLiteral("frame")}},
                        s->value(QStringLiteral("record/background"), QStringLiteral("green")).toString());
    form->addRow(T("背景:"), background_);
    speedUp_ = new QCheckBox(T("停留所の時間を放送の長さまで縮める"), this);
    speedUp_->setChecked(s->value(QStringLiteral("record/speedUp"), false).toBool());
    form->addRow(QString(), speedUp_);
    out_ = new QLineEdit(s->value(QStringLiteral("record/file"), QDir::home().filePath(QStringLiteral("trip.mp4"))).toString(),
                         this);
    auto* browse = new QPushButton(T("参照..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
      const QString f = QFileDialog::getSaveFileName(this, T("動画の保存先"), out_->text(),
                                                     T("動画 (*.mp4 *.webm *.mkv)"));
      if (!f.isEmpty()) out_->setText(QDir::toNativeSeparators(f));
    });
    auto* outRow = new QHBoxLayout;
    outRow->addWidget(out_, 1);
    outRow->addWidget(browse);
    form->addRow(T("保存先:"), outRow);
    form->addRow(new QLabel(T(".mp4（H.264）と .webm（VP9）は共有用、.mkv（FFV1）は劣化のない編集用です。\n"
                              "字幕（.vtt、.srt）と出来事の一覧（.events.csv）を同じフォルダに書きます。"),
                            this));
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_ = new QLabel(this);
    form->addRow(progress_);
    form->addRow(status_);
    auto* buttons = new QDialogButtonBox(this);
    start_ = buttons->addButton(T("録画開始"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(T("中止"), QDialogButtonBox::ActionRole);
    close_ = buttons->addButton(T("閉じる"), QDialogButtonBox::RejectRole);
    cancel_->setEnabled(false);
    connect(start_, &QPushButton::clicked, this, &RecordDialog::startRecording);
    connect(cancel_, &QPushButton::clicked, this, &RecordDialog::cancelRecording);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    form->addRow(buttons);
  }

  // Covers a dialog destroyed without being closed, as with its parent window. The child widgets
  // and the process are deleted only after this body, so cancelRecording can still use them.
  ~RecordDialog() override { cancelRecording(); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // If the recording ends by itself while the question is open, process_ is null afterwards and
    // cancelRecording has nothing to do.
    if (process_ &&
        MsgBox(T("録画を中止しますか？"), mb::YesNo | mb::Question, T("運行を録画")) != mb::Yes) {
      e->ignore();
      return;
    }
    cancelRecording();
    QDialog::closeEvent(e);
  }
  // Escape arrives here and not as a close event; passing it to close() brings it to the question
  // in closeEvent.
  void reject() override { close(); }

 private:
  QComboBox* combo(const QList<QPair<QString, QString>>& items, const QString& chosen) {
    auto* c = new QComboBox(this);
    for (const auto& [text, data] : items) c->addItem(text, data);
    // A stored value that matches no entry gives -1, which becomes 0: the first entry is chosen.
    c->setCurrentIndex(std::max(0, c->findData(chosen)));
    return c;
  }

  QString outFile() const { return QDir::fromNativeSeparators(out_->text().trimmed()); }

  void startRecording() {
    if (process_) return;
    const QString out = outFile();
    if (route_->text().isEmpty()) {
      MsgBox(T("系統の番号を入れてください。"), mb::Exclamation, T("運行を録画"));
      return;
    }
    // The recorder would take a name without an extension as a folder of PNG files. Refusing it
    // here also means the .part is a single file, which QFile::remove can delete.
    if (containerOf(out).isEmpty()) {
      MsgBox(T("保存先のファイル名は .mp4、.webm、.mkv のどれかで終えてください。"), mb::Exclamation, T("運行を録画"));
      return;
    }
    // Asked here because the recording process replaces an existing file without a question.
    if (QFileInfo::exists(out) &&
        MsgBox(T("%1 はもうあります。置き換えますか？").arg(QDir::toNativeSeparators(out)),
               mb::YesNo | mb::Question, T("運行を録画")) != mb::Yes)
      return;
    const auto s = appsettings::open();
    // Saved only once the checks have passed, so a refused entry does not overwrite the last
    // usable choices. The section is not kept.
    s->setValue(QStringLiteral("record/route"), route_->text());
    s->setValue(QStringLiteral("record/board"), boards_->currentData());
    s->setValue(QStringLiteral("record/size"), size_->currentData());
    s->setValue(QStringLiteral("record/scale"), scale_->value());
    s->setValue(QStringLiteral("record/fps"), fps_->currentData());
    s->setValue(QStringLiteral("record/background"), background_->currentData());
    s->setValue(QStringLiteral("record/speedUp"), speedUp_->isChecked());
    s->setValue(QStringLiteral("record/file"), out_->text().trimmed());
    // Each argument goes to the process as it is, with no shell between, so a path with spaces
    // needs no quotes.
    QStringList args{QStringLiteral("--record"), route_->text(), out,
                     QStringLiteral("--section"), QString::number(section_->value()),
                     QStringLiteral("--board"), boards_->currentData().toString(),
                     QStringLiteral("--fps"), fps_->currentData().toString(),
                     QStringLiteral("--background"), background_->currentData().toString()};
    if (size_->currentData().toString().isEmpty())
      args << QStringLiteral("--scale") << QString::number(scale_->value());
    else
      args << QStringLiteral("--size") << size_->currentData().toString();
    if (speedUp_->isChecked()) args << QStringLiteral("--speed-up");
    // Its messages reach this dialog: in the dialog's language.
    args << QStringLiteral("--lang") << QString::fromLatin1(language::english() ? "en" : "ja");
    // The recording reads the same settings and routes as this program: a folder given with --data
    // goes to it too (TARVEL_DATA_DIR and the current folder are inherited).
    if (home::current().mode == home::Mode::Given) args << QStringLiteral("--data") << home::current().settings;
    process_ = new QProcess(this);
    process_->setProgram(recordingProgram().isEmpty() ? QCoreApplication::applicationFilePath() : recordingProgram());
    process_->setArguments(args);
    connect(process_, &QProcess::readyReadStandardError, this, &RecordDialog::readProgress);
    connect(process_, &QProcess::finished, this, &RecordDialog::finished);
    // A process that could not start sends no finished signal, so the end is reported by hand. A
    // crash sends both signals and is left to finished.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
      if (e == QProcess::FailedToStart) finished(-1, QProcess::CrashExit);
    });
    lastError_.clear();
    errors_.clear();
    // The name as it was at the start: the field may change meanwhile, and the cleanup must still
    // find this recording's .part.
    recording_ = out;
    // An empty range shows a busy bar until the first progress line brings the number of stops.
    progress_->setRange(0, 0);
    status_->setText(T("準備しています..."));
    // Set before start(), which may report a failure at once; set afterwards, it would lock the
    // controls again with nothing running.
    setRunning(true);
    process_->start();
  }

  // Output comes in pieces that may end inside a line or a character. Only whole lines are
  // decoded: "ab\ncd" yields "ab", and "cd" waits in errors_ for its newline.
  void readProgress() {
    if (!process_) return;
    errors_ += process_->readAllStandardError();
    for (qsizetype end; (end = errors_.indexOf('\n')) >= 0;) {
      const QString line = QString::fromLocal8Bit(errors_.left(end)).trimmed();
      errors_.remove(0, end + 1);
      // A progress line of 3 stops out of 12 at 95 seconds comes back as stopsDone 3, stops 12, ms
      // 95000. Any other text replaces lastError_; the recorder prints its reason for failing
      // last, so that is the one shown.
      if (Progress p; readProgressLine(line, &p)) {
        // At least 1, since a range of 0 to 0 would turn the bar back to busy.
        progress_->setRange(0, std::max(1, p.stops));
        progress_->setValue(p.stopsDone);
        status_->setText(T("停留所 %1 / %2、動画 %3 秒").arg(p.stopsDone).arg(p.stops).arg(p.ms / 1000));
      } else if (!line.isEmpty()) {
        lastError_ = line;
      }
    }
  }

  void finished(int code, QProcess::ExitStatus status) {
    if (!process_) return;
    // Must come before process_ is cleared, or the last lines, with the reason for a failure,
    // would go unread.
    readProgress();
    const QString out = QString::fromLocal8Bit(process_->readAllStandardOutput()).trimmed();
    // Deleted later and not now, because this runs inside one of the process's own signals.
    process_->deleteLater();
    process_ = nullptr;
    setRunning(false);
    progress_->setRange(0, 1);
    if (status == QProcess::NormalExit && code == 0) {
      progress_->setValue(1);
      status_->setText(out);
      MsgBox(out, mb::Information, T("運行を録画"));
    } else {
      progress_->setValue(0);
      // A process that crashed could not remove its unfinished file itself.
      QFile::remove(recording_ + QStringLiteral(".part"));
      status_->setText(T("録画できませんでした"));
      MsgBox(T("録画できませんでした。") + QStringLiteral("\r\n") + lastError_, mb::Exclamation, T("運行を録画"));
    }
  }

  void cancelRecording() {
    if (!process_) return;
    QProcess* p = process_;
    process_ = nullptr;
    // Disconnected before the kill, so that a cancelled recording is not reported by finished as a
    // failed one.
    p->disconnect(this);
    p->kill();
    // Waits, at most five seconds, for the process to be gone before its file is removed. The
    // panel stands still meanwhile.
    p->waitForFinished(5000);
    p->deleteLater();
    QFile::remove(recording_ + QStringLiteral(".part"));  // nothing of it stays
    setRunning(false);
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_->setText(T("中止しました"));
  }

  void setRunning(bool on) {
    start_->setEnabled(!on);
    cancel_->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{route_, section_, boards_, size_, fps_, background_, speedUp_, out_})
      w->setEnabled(!on);
    // The same rule as in the constructor: the end of a recording must not free the scale while a
    // fixed size is chosen.
    scale_->setEnabled(!on && size_->currentData().toString().isEmpty());
  }

  QLineEdit *route_, *out_;
  QSpinBox *section_, *scale_;
  QComboBox *boards_, *size_, *fps_, *background_;
  QCheckBox* speedUp_;
  QProgressBar* progress_;
  QLabel* status_;
  QPushButton *start_, *cancel_, *close_;
  QPointer<QProcess> process_;
  QString recording_, lastError_;
  QByteArray errors_;  // the error output's unfinished line
};

// Becomes null by itself when the parent window deletes the dialog, so the menu then makes a new
// one.
QPointer<RecordDialog> dialog;
}  // namespace

// Read at each start, so a change holds from the next recording on.
void setRecordingProgram(const QString& path) { recordingProgram() = path; }

// The dialog is made at the first choice of the menu entry and used again after that, with its
// fields as they were left.
void install() {
  panelmenu::add({QStringLiteral("運行を録画..."), [] {
                    if (!dialog) dialog = new RecordDialog;
                    dialog->show();
                    dialog->raise();
                    dialog->activateWindow();
                  },
                  {},
                  false});
}
}  // namespace record
