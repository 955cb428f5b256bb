// What the LCD board gives its web page (/lcd of the local server): the state of both screens as a
// stream message, and the right screen's pictures encoded again for the page.
#include <QBuffer>
#include <QImageWriter>
#include <QJsonArray>

#include "lcd/LcdBoard.h"

using namespace lcd;

namespace {
// Whether any pixel of a picture lets the screen show through.
bool seeThrough(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return false;
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(line[x]) != 255) return true;
  }
  return false;
}
}  // namespace

QJsonObject LcdBoard::webState() const {
  QJsonObject o;
  const char* const screens[] = {"idle", "routeSetting", "blank", "stop"};
  o[QStringLiteral("screen")] = QLatin1String(screens[int(screen_)]);
  o[QStringLiteral("row")] = row_;
  o[QStringLiteral("dimmed")] = dimmed_;
  o[QStringLiteral("white")] = side_.white;
  o[QStringLiteral("colour")] =
      side_.colour >= 0 ? QColor::fromRgb(QRgb(side_.colour)).name(QColor::HexRgb) : QString();
  o[QStringLiteral("route")] = screen_ == Screen::Stop ? route_ : QString();
  o[QStringLiteral("lateNight")] = lateNight_;
  o[QStringLiteral("ic")] = hasIc();
  o[QStringLiteral("flat")] = flat();
  o[QStringLiteral("langMs")] = langMs_;
  o[QStringLiteral("pageMs")] = pageMs_;
  // As [lcd] screens keeps it: 1 one screen, 2 both in one window, 3 the right one in its own.
  o[QStringLiteral("screens")] = screens_ == Screens::One ? 1 : screens_ == Screens::TwoInOne ? 2 : 3;
  QJsonArray langs;
  for (Lang l : availableLanguages()) langs.append(langCode(l));
  o[QStringLiteral("langs")] = langs;
  QJsonArray tickets;
  for (int t : shown_) tickets.append(QJsonArray{t, fareText(fare(t)), hasIc() ? fareText(icFare(t)) : QString()});
  o[QStringLiteral("tickets")] = tickets;
  if (flat()) {
    o[QStringLiteral("adult")] = fareText(adultFare());
    o[QStringLiteral("child")] = fareText(childFare());
    // The flat-fare box's clock as the board shows it now (it is sent again at each minute).
    const QTime now = timeOfDay_();
    o[QStringLiteral("clock")] = now.isValid() ? now.toString(QStringLiteral("hh:mm")) : QString();
  }
  // The right screen: the stop shown and the next three, with the connections at each.
  const int lastRow = std::min(row_ + 3, stopCount_);
  QJsonArray transfers;
  for (int row = row_; row <= lastRow; ++row)
    for (const Transfer& t : side_.transfers.value(row))
      transfers.append(QJsonArray{row, t.line,
                                  t.colour >= 0 ? QColor::fromRgb(QRgb(t.colour)).name(QColor::HexRgb) : QString(),
                                  t.text});
  o[QStringLiteral("transfers")] = transfers;
  // Its pictures: their sizes (the page fits them as the board does), the one shown now, and a
  // number that changes with every reading of the folder, so that the page fetches them again.
  QJsonArray slides;
  for (const QImage& img : slides_) slides.append(QJsonArray{img.width(), img.height()});
  o[QStringLiteral("slides")] = slides;
  o[QStringLiteral("slide")] = slide_;
  o[QStringLiteral("slideSet")] = slides_.isEmpty() ? QString() : QString::number(slides_.first().cacheKey());
  // Every text of the board in each language, as render() and renderRight() choose it.
  QJsonObject texts;
  const auto stop = side_.stops.value(row_);
  for (int k = 0; k < kLangCount; ++k) {
    const Lang lang = Lang(k);
    QJsonObject t;
    const PhaseLabel label = phaseLabel(phase_, row_ == origin_ && stopCount_ > 1, row_ == stopCount_, lang);
    t[QStringLiteral("label")] = QJsonArray{label.top, label.bottom};
    const QString other = lang == Ja ? QString() : stop.name[lang];
    t[QStringLiteral("name")] = other.isEmpty() ? name_ : other;
    t[QStringLiteral("nameLang")] = langCode(other.isEmpty() ? Ja : lang);
    t[QStringLiteral("reading")] = lang == Ja ? stop.reading : QString();
    Lang destLang = lang;
    const QString dest = destinationIn(destLang);
    t[QStringLiteral("destination")] = destinationText(dest, destLang);
    t[QStringLiteral("destLang")] = langCode(destLang);
    const std::pair<const char*, Fixed> fixed[] = {
        {"fareTitle", flat() ? Fixed::Flat : Fixed::FareTable}, {"ticketNo", Fixed::TicketNo}, {"route", Fixed::Route},
        {"late", Fixed::LateNight}, {"cash", Fixed::Cash}, {"icLabel", Fixed::Ic}, {"routeSetting", Fixed::RouteSetting},
        {"adult", Fixed::Adult}, {"child", Fixed::Child}, {"upcoming", Fixed::Upcoming},
        {"transfer", Fixed::Transfer}, {"continued", Fixed::Continued}};
    for (const auto& [key, what] : fixed) t[QLatin1String(key)] = fixedText(what, lang);
    // The names of the stops on the right screen: in this language where the side file gives one.
    QJsonArray stops;
    for (int row = row_; row <= lastRow; ++row) {
      const QString own = lang == Ja ? QString() : side_.stops.value(row).name[lang];
      const QString ja = row >= 1 && row <= names_.size() ? names_[row - 1] : QString();
      stops.append(QJsonArray{row, own.isEmpty() ? ja : own, langCode(own.isEmpty() ? Ja : lang)});
    }
    t[QStringLiteral("stops")] = stops;
    texts[langCode(lang)] = t;
  }
  o[QStringLiteral("texts")] = texts;
  return o;
}

QByteArray LcdBoard::webPicture(int n, QByteArray* type) const {
  if (n < 0 || n >= slides_.size()) return QByteArray();
  // A tablet's screen at most, and the picture as decoded: nothing of the file itself (its
  // metadata, whatever else it carries) reaches the page.
  constexpr int kMaxW = 1920, kMaxH = 1080;
  constexpr qsizetype kMaxBytes = 8 << 20;
  QImage img = slides_[n];
  if (img.width() > kMaxW || img.height() > kMaxH)
    img = img.scaled(QSize(kMaxW, kMaxH), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // PNG keeps what is transparent; a photograph goes as JPEG.
  const bool alpha = seeThrough(img);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, alpha ? "png" : "jpeg");
  if (!alpha) writer.setQuality(90);
  if (!writer.write(alpha ? img : img.convertToFormat(QImage::Format_RGB32)) || bytes.size() > kMaxBytes)
    return QByteArray();
  if (type) *type = alpha ? "image/png" : "image/jpeg";
  return bytes;
}
