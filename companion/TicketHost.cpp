// The ticket plug-in host: reads a *.4SP file by its path at every call and draws the numbered ticket
// it describes. A plug-in is data only; a file that fails its checks is refused and draws nothing.
#include <zint.h>

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <memory>

#include "platform/Barcode.h"
#include "platform/Paths.h"
#include "platform/ShiftJis.h"
#include "platform/TZP4Res.h"
#include "preview/TicketPlugin.h"

namespace {

std::optional<ticket::Plugin> open(const QByteArray& path) { return ticket::load(paths::fromCp932(path)); }

QColor rgb(qint64 v) { return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)); }

// The faces a ticket may name: the Windows names first, then the free faces of this system.
QFont ticketFont(const QString& face, int px, bool bold) {
  QStringList families;
  const QString f = face.toLower();
  if (f == QLatin1String("mincho") || face == QStringLiteral("ＭＳ 明朝"))
    families = {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")};
  else if (f == QLatin1String("pgothic") || face == QStringLiteral("ＭＳ Ｐゴシック"))
    families = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")};
  else if (f == QLatin1String("gothic") || face == QStringLiteral("ＭＳ ゴシック"))
    families = {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")};
  else
    families = {face, QStringLiteral("IPAGothic")};
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(px);
  font.setBold(bold);
  return font;
}

void drawText(QPainter& g, const ticket::Text& t, const QString& text) {
  const QFont font = ticketFont(t.face, t.size, t.bold);
  const QFontMetrics fm(font);
  const int adv = fm.horizontalAdvance(text);
  // A box of 0 width is a point: left, centre or right of x as the alignment says.
  int w = t.width > 0 ? t.width : adv;
  int x = t.x;
  if (t.width == 0 && t.align == ticket::Align::Center) x -= w / 2;
  if (t.width == 0 && t.align == ticket::Align::Right) x -= w;
  const int h = t.height > 0 ? t.height : fm.height();
  int flags = Qt::TextSingleLine;
  flags |= t.align == ticket::Align::Left    ? Qt::AlignLeft
           : t.align == ticket::Align::Right ? Qt::AlignRight
                                             : Qt::AlignHCenter;
  flags |= t.valign == ticket::VAlign::Top      ? Qt::AlignTop
           : t.valign == ticket::VAlign::Bottom ? Qt::AlignBottom
                                                : Qt::AlignVCenter;
  g.save();
  g.setFont(font);
  g.setPen(rgb(t.color));
  // A long stop name is set condensed, as the ticket machines do, rather than cut off.
  if (t.shrink && t.width > 0 && adv > t.width) {
    const qreal sx = qreal(t.width) / adv;
    g.translate(x, 0);
    g.scale(sx, 1.0);
    g.drawText(QRectF(0, t.y, adv, h), flags, text);
  } else {
    g.drawText(QRect(x, t.y, w, h), flags, text);
  }
  g.restore();
}

int zintSymbology(const QString& name) {
  if (name == QLatin1String("code128")) return BARCODE_CODE128;
  if (name == QLatin1String("nw7") || name == QLatin1String("codabar")) return BARCODE_CODABAR;
  if (name == QLatin1String("code39")) return BARCODE_CODE39;
  if (name == QLatin1String("itf")) return BARCODE_C25INTER;
  if (name == QLatin1String("ean13")) return BARCODE_EANX;
  if (name == QLatin1String("qr")) return BARCODE_QRCODE;
  if (name == QLatin1String("datamatrix")) return BARCODE_DATAMATRIX;
  return 0;
}

// Bars at a whole number of pixels per module, so a reader sees clean edges; data the symbology
// cannot carry draws nothing.
void drawBarcode(QPainter& g, const ticket::Barcode& b, const QString& data) {
  const QByteArray bytes = data.toUtf8();
  const int symbology = zintSymbology(b.symbology);
  if (bytes.size() > ticket::kMaxBarcodeData) return;
  QString why;
  const QImage img = barcode::encode(symbology, bytes, &why);
  if (img.isNull()) {
    // A missing barcode module is said on the ticket itself; data it cannot carry draws nothing.
    if (!why.isEmpty()) {
      g.save();
      g.setPen(Qt::black);
      g.setFont(ticketFont(QStringLiteral("gothic"), qBound(8, b.height / 5, 12), false));
      g.drawText(QRect(b.x, b.y, b.width, b.height), Qt::AlignCenter | Qt::TextWordWrap,
                 QStringLiteral("バーコードを描けません：") + why);
      g.restore();
    }
    return;
  }
  const int bw = img.width(), bh = img.height();
  const bool twoD = symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX;
  const QFont font = ticketFont(QStringLiteral("gothic"), qBound(8, b.height / 5, 16), false);
  const int textH = b.showText ? QFontMetrics(font).height() : 0;
  const int barsH = qMax(1, b.height - textH);
  const int k = qMax(1, twoD ? qMin(b.width / bw, barsH / bh) : b.width / bw);
  const int w = bw * k, h = twoD ? bh * k : barsH;
  const int x0 = b.x + (b.width - w) / 2;
  g.save();
  g.setClipRect(QRect(b.x, b.y, b.width, b.height), Qt::IntersectClip);
  g.setRenderHint(QPainter::SmoothPixmapTransform, false);
  g.drawImage(QRect(x0, b.y, w, h), img);
  if (b.showText) {
    g.setFont(font);
    g.setPen(Qt::black);
    g.drawText(QRect(b.x, b.y + h, b.width, textH), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, data);
  }
  g.restore();
}

}  // namespace

qint32 TZ4_GetPlgInfo(const QByteArray& path, PlgInfo* info) {
  if (!info) return 0;
  const auto p = open(path);
  if (!p) return 0;
  qint32* fields[] = {&info->Reserved,     &info->Width,        &info->Height,        &info->DatePrint,
                      &info->TimePrint,    &info->RouteNoPrint, &info->StopNamePrint, &info->BarcodePrint,
                      &info->BarcodeCount, &info->MaxRoute,     &info->BarcodeMode,   &info->StopFrom,
                      &info->StopTo,       &info->CorpSwitch};
  for (size_t i = 0; i < p->caps.size(); ++i) *fields[i] = p->caps[i];
  return 1;
}

void TZ4_SetPlgComment(const QByteArray& path, QPlainTextEdit* box) {
  if (!box) return;
  if (const auto p = open(path)) box->setPlainText(p->notes);
}

void TZ4_SetCorpAddList(const QByteArray& path, QComboBox* list) {
  if (!list) return;
  const auto p = open(path);
  if (!p) return;
  // Adding entries chooses nothing: the operator's choice stays as it was (none at first).
  const int before = list->currentIndex();
  list->addItems(p->companies);
  list->setCurrentIndex(before);
}

void TZ4_DrawSeiriken(const QByteArray& path, QPaintDevice* dc, const QByteArray& stopName, const QByteArray& date,
                      const QByteArray& time, qint32 routeNo, qint16 seiriNum, qint16 stopPos, qint32 corpIndex) {
  if (!dc) return;
  const auto p = open(path);
  if (!p) return;
  QPainter g;
  if (!g.begin(dc)) return;
  g.setRenderHint(QPainter::Antialiasing);
  g.setRenderHint(QPainter::TextAntialiasing);
  g.setClipRect(QRect(0, 0, p->width(), p->height()));
  g.fillRect(QRect(0, 0, p->width(), p->height()), rgb(p->background));

  ticket::Values v;
  v.stop = sjis::decode(stopName);
  v.date = sjis::decode(date);
  v.time = sjis::decode(time);
  v.route = routeNo;
  v.ticket = seiriNum;
  v.stopPos = stopPos;
  // With no entry chosen the ticket carries the first company, as the machine would by default.
  v.company = corpIndex >= 0 && corpIndex < p->companies.size() ? p->companies[corpIndex] : p->companies.value(0);

  for (const ticket::Item& it : p->items) {
    switch (it.kind) {
      case ticket::Item::TextItem:
        drawText(g, it.text, ticket::expand(it.text.content, v, it.text.zeroFill));
        break;
      case ticket::Item::LineItem: {
        // Rules are printed crisp, a whole pixel wide, as the ticket printer's dots are.
        QPen pen(rgb(it.line.color), it.line.width, it.line.dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
        g.setPen(pen);
        g.setRenderHint(QPainter::Antialiasing, false);
        g.drawLine(QPoint(it.line.x1, it.line.y1), QPoint(it.line.x2, it.line.y2));
        g.setRenderHint(QPainter::Antialiasing, true);
        break;
      }
      case ticket::Item::RectItem: {
        const ticket::Rect& r = it.rect;
        g.setPen(r.line > 0 ? QPen(rgb(r.color), r.line) : QPen(Qt::NoPen));
        g.setBrush(r.fill >= 0 ? QBrush(rgb(r.fill)) : QBrush(Qt::NoBrush));
        // The outline lies inside the box, so a frame at 0,0 with the ticket's size shows whole.
        const qreal in = r.line / 2.0;
        const QRectF box(r.x + in, r.y + in, qMax(0.0, r.width - 2 * in), qMax(0.0, r.height - 2 * in));
        if (r.radius > 0) {
          g.drawRoundedRect(box, r.radius, r.radius);
        } else {
          g.setRenderHint(QPainter::Antialiasing, false);
          if (r.line > 0)
            g.drawRect(QRectF(r.x, r.y, r.width - r.line, r.height - r.line).translated(in, in));
          else
            g.drawRect(box);
          g.setRenderHint(QPainter::Antialiasing, true);
        }
        g.setBrush(Qt::NoBrush);
        break;
      }
      case ticket::Item::BarcodeItem:
        drawBarcode(g, it.barcode, ticket::expand(it.barcode.data, v, it.barcode.zeroFill));
        break;
    }
  }
}
