// Fuzz target for the ticket plug-in reader: any bytes are refused or give a plug-in that keeps every
// limit, and expanding its texts stays bounded.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "preview/TicketPlugin.h"

namespace {
// Unlike assert, this also stops a build with NDEBUG defined, so a broken limit ends the run on
// the input that caused it.
void check(bool ok) {
  if (!ok) std::abort();
}
// Both ends are allowed, so a coordinate of exactly plus or minus kMaxCoord passes.
bool inCoord(int v) { return v >= -ticket::kMaxCoord && v <= ticket::kMaxCoord; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString error;
  const auto p = ticket::parse(bytes, &error);
  // A refusal must give its reason, and p holds nothing to look at after it.
  if (!p) {
    check(!error.isEmpty());
    return 0;
  }
  check(p->width() >= 1 && p->width() <= ticket::kMaxSide && p->height() >= 1 && p->height() <= ticket::kMaxSide);
  check(int(p->items.size()) <= ticket::kMaxItems && p->companies.size() <= ticket::kMaxCompanies);
  check(p->notes.size() <= ticket::kMaxNotesChars);
  ticket::Values v;
  // The input's own first 512 bytes serve as the stop name, with malformed UTF-8 turned into
  // replacement characters, so expansion meets arbitrary text.
  v.stop = QString::fromUtf8(bytes.left(512));
  v.date = QStringLiteral("12-31-2099");
  v.time = QStringLiteral("23:59:59");
  // Extreme numbers print long: this one takes 11 characters, sign included.
  v.route = -2147483647;
  v.ticket = 32767;
  v.stopPos = -32768;
  // With no companies, value(0) gives a default-constructed entry where indexing would be out of
  // range.
  v.company = p->companies.value(0);
  for (const ticket::Item& it : p->items) {
    switch (it.kind) {
      case ticket::Item::TextItem:
        check(inCoord(it.text.x) && inCoord(it.text.y) && it.text.size >= 1 && it.text.size <= ticket::kMaxFontPx);
        check(it.text.content.size() <= ticket::kMaxTextChars);
        // The limit above covers the stored text only; substituted values can lengthen it, so the
        // result has its own bound.
        check(ticket::expand(it.text.content, v).size() <= 4096);
        break;
      case ticket::Item::LineItem:
        check(inCoord(it.line.x1) && inCoord(it.line.x2) && it.line.width >= 1 &&
              it.line.width <= ticket::kMaxLineWidth);
        break;
      case ticket::Item::RectItem:
        check(it.rect.width >= 0 && it.rect.width <= ticket::kMaxCoord && it.rect.line >= 0);
        break;
      case ticket::Item::BarcodeItem:
        check(it.barcode.width >= 1 && it.barcode.height >= 1);
        check(ticket::barcodeSymbologies().contains(it.barcode.symbology));
        check(ticket::expand(it.barcode.data, v).size() <= 4096);
        break;
    }
  }
  return 0;
}
