// Form1: the fare board window: panel picture, fare cells, ticket-number labels, stop name, clock.
#include "board/Form1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "board/mdl584_000.h"
#include "operation/Trip.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/Window.h"
#include "settings/mdlIniIo.h"

namespace {
// Fare cell and label positions in twips, row by row.
struct Row {
  int first, count, cellY, labelY;
  int cellX[8];
  int labelX[8];
};
constexpr Row kRows[4] = {
    {1,
     8,
     600,
     375,
     {1245, 2115, 2970, 3840, 4710, 5565, 6435, 7305},
     {1245, 2115, 2970, 3840, 4695, 5565, 6420, 7290}},
    {9,
     8,
     1170,
     945,
     {1245, 2115, 2970, 3840, 4710, 5565, 6435, 7305},
     {1245, 2115, 2970, 3840, 4695, 5565, 6420, 7290}},
    {17,
     8,
     1740,
     1500,
     {1245, 2110, 2975, 3840, 4705, 5570, 6435, 7300},
     {1245, 2115, 2970, 3840, 4695, 5565, 6420, 7290}},
    {25, 6, 2280, 2055, {1245, 2115, 2970, 3840, 4710, 5565}, {1245, 2108, 2971, 3834, 4697, 5560}},
};
}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setFixedSize(tw(8460), tw(3510));
  setAttribute(Qt::WA_OpaquePaintEvent);
  const QFont labelFont = jfont(JFace::PGothic, 15, true);  // 11.25 pt
  for (int i = 0; i <= 30; ++i) {
    Degit[i] = new M_Degit(this);
    lblSeiriNum[i] = new QLabel(this);
    lblSeiriNum[i]->setAlignment(Qt::AlignCenter);
    lblSeiriNum[i]->setFont(labelFont);
    lblSeiriNum[i]->setAttribute(Qt::WA_TranslucentBackground);
    setLabelColors(lblSeiriNum[i], 0xFFFFFF);
    lblSeiriNum[i]->resize(tw(780), tw(240));
    lblSeiriNum[i]->setText(QStringLiteral("Label%1").arg(i));  // design placeholder, replaced at start-up
  }
  Degit[0]->move(tw(2100), tw(30));
  Degit[0]->hide();
  lblSeiriNum[0]->move(tw(1185), tw(45));
  lblSeiriNum[0]->hide();
  for (const Row& r : kRows)
    for (int k = 0; k < r.count; ++k) {
      Degit[r.first + k]->move(tw(r.cellX[k]), tw(r.cellY));
      lblSeiriNum[r.first + k]->move(tw(r.labelX[k]), tw(r.labelY));
    }
  for (int i = 1; i <= 30; ++i) {
    connect(Degit[i], &M_Degit::DblClick, this, [this, i] { Degit_DblClick(i); });
    // A cell overlaps the last row of its label; above it, the opaque cell hides that row, so a
    // redrawn cell never makes the label draw its text again.
    Degit[i]->raise();
  }

  ChimeiCtl = new ChimeiCtl_B(this);
  ChimeiCtl->ReadProperties({{QStringLiteral("ForeColor"), 8438015}, {QStringLiteral("Appearance"), 0}});
  ChimeiCtl->setGeometry(tw(420), tw(300), tw(525), tw(2880));

  const int timeX[2] = {5445, 5850};
  for (int i = 0; i < 2; ++i) {
    TimeDegit[i] = new M_Degit(this);
    TimeDegit[i]->ReadProperties({{QStringLiteral("Keta"), 2}});
    TimeDegit[i]->setGeometry(tw(timeX[i]), tw(30), tw(390), tw(300));
    TimeDegit[i]->hide();
  }
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

  imgRes[0] = builtInPanel();
  picture_ = imgRes[0];
  renderBackground();
  followTrip();
}

// The board shows what the trip tells: the lamp test, each stop's fares and name, the display clear,
// (the backlight's picture is given to it where the windows are made). It is the first to hear each change, so the followers draw what it drew.
void Form1::followTrip() {
  operation::Trip& trip = operation::trip();
  using operation::Trip;
  trip.setCellFormat([this](int c, const QVariant& v) {
    const M_Degit* d = Degit[size_t(c)];
    return M_Degit::shownText(v, d->ZeroMode(), d->FillZero(), d->Shift()).right(d->Keta()).trimmed();
  });
  connect(&trip, &Trip::lampTest, this, [this](bool running) {
    if (running) {
      ChimeiCtl->SetChimei(QStringLiteral("系統選別中"));
      for (int i = 1; i <= 30; ++i) Degit[i]->ResetDegit(true);
    } else {
      for (int i = 1; i <= 30; ++i) Degit[i]->setValue(0);
    }
  });
  connect(&trip, &Trip::stopShowing, this, [this](const operation::StopView& v) {
    for (int i = 0; i <= 30; ++i)
      if (v.written[size_t(i)].isValid()) Degit[size_t(i)]->setValue(v.written[size_t(i)]);
    // The name goes with its fares before the pass of events, so both reach the screen in one repaint.
    ChimeiCtl->SetChimei(v.name);
  });
  connect(&trip, &Trip::displayCleared, this, [this](bool on) {
    if (on) {
      ChimeiCtl->SetChimei(QString());
      for (int i = 1; i <= 30; ++i) Degit[i]->ResetDegit(false);
      Timer1->stop();
      TimeDegit[0]->setValue(QString());
      TimeDegit[1]->setValue(QString());
    } else if (!TimeDegit[0]->isHidden()) {
      Timer1->start();
    }
  });
}

// The region belongs to the window once set; there is nothing to free.
void Form1::DeleteRgn() {}

void Form1::GetCellInfo(IniFile& f) const {
  for (int i = 1; i <= 30; ++i) {
    DegitCellInfo& c = f.Cells[size_t(i - 1)];
    c.ZeroMode = Degit[i]->ZeroMode();
    c.Shift = Degit[i]->Shift();
    c.FillZero = Degit[i]->FillZero();
  }
}

void Form1::SetCellInfo(const IniFile& f) {
  const auto& d = f.Degit;
  for (int i = 1; i <= 30; ++i) {
    M_Degit* cell = Degit[i];
    const DegitCellInfo& c = f.Cells[size_t(i - 1)];
    cell->setZeroMode(c.ZeroMode);
    cell->setShift(c.Shift);
    cell->setFillZero(c.FillZero);
    cell->setColours(d.Command8[0], d.Command8[1], d.Command8[2]);
    // A blank that no zero mode touches: the cells stay dark until the first route.
    cell->setValue(QString(QChar(' ')));
  }
  for (M_Degit* clock : TimeDegit) clock->setColours(d.Command8[0], d.Command8[1], d.Command8[2]);
  ChimeiCtl->setBackColor(f.Chimei.Command9[0]);
  ChimeiCtl->setForeColor(f.Chimei.Command9[1]);
}

void Form1::GetFormInfo(IniFile& f) const {
  f.Form.Left = pxToTw(x());
  f.Form.Top = pxToTw(y());
}

void Form1::SetFormInfo(const IniFile& f) {
  win::moveOntoScreen(this, QPoint(tw(f.Form.Left), tw(f.Form.Top)));  // the record keeps what it says
}

void Form1::Degit_DblClick(int index) {
  M_Degit* cell = Degit[index];
  if (!cell->UserSet()) return;
  operation::Trip& trip = operation::trip();
  trip.setLocked(true);
  if (cell->ShowSetDlg() == 1) {
    const int16_t zeroMode = cell->ZeroMode(), shift = cell->Shift(), fillZero = cell->FillZero();
    for (int c = 1; c <= 30; ++c) {
      const QVariant v = Degit[c]->Value();
      Degit[c]->setShift(shift);
      Degit[c]->setFillZero(fillZero);
      Degit[c]->setZeroMode(zeroMode);
      Degit[c]->setValue(v);
    }
  }
  trip.setLocked(false);
}

void Form1::Timer1_Timer() {
  const QString t = clk::timeHms();
  TimeDegit[0]->setValue(t.mid(0, 2).toInt());
  TimeDegit[1]->setValue(t.mid(3, 2).toInt());
}

void Form1::setPicture(const QImage& picture) {
  picture_ = picture;
  renderBackground();
  update();
}

// The grey of the window shows around a picture smaller than the board; a larger one is cut.
void Form1::renderBackground() {
  const qreal dpr = devicePixelRatioF();
  surface_ = QImage(size() * dpr, QImage::Format_RGB32);
  surface_.setDevicePixelRatio(dpr);
  surface_.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&surface_);
  p.drawImage(QPoint(0, 0), picture_);
}

QImage Form1::grabBoard() { return grab().toImage(); }

void Form1::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.drawImage(e->rect(), surface_,
              QRectF(QPointF(e->rect().topLeft()) * surface_.devicePixelRatio(),
                     QSizeF(e->rect().size()) * surface_.devicePixelRatio()));
}

// The picture is drawn at build time (tools/panelgen) and kept as pixels: shown without decoding.
extern const int kBuiltInPanelWidth, kBuiltInPanelHeight;
extern const uint32_t kBuiltInPanelPixels[];

QImage Form1::builtInPanel() {
  // The image reads the pixels where they lie; drawing on a copy detaches it first.
  static const QImage panel(reinterpret_cast<const uchar*>(kBuiltInPanelPixels), kBuiltInPanelWidth,
                            kBuiltInPanelHeight, kBuiltInPanelWidth * 4, QImage::Format_RGB32);
  return panel;
}

// Only a left press on the board's own surface moves it: a press that a child passed on is not one.
void Form1::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (childAt(e->position().toPoint())) return;
  win::startSystemMove(this);
}

// The board has no close path of its own; only the control panel ends the program.
void Form1::closeEvent(QCloseEvent* e) { e->ignore(); }
