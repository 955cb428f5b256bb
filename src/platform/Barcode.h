// Barcodes and QR codes as pictures: one pixel a module, quiet zones included, no text. Drawn by the
// barcode module (zint), loaded at the first symbol. Header only, so the companion library and the
// program each compile it. The symbologies are zint's BARCODE_... numbers.
#pragma once
#include <zint.h>

#include <QByteArray>
#include <QImage>

#include "platform/ZintModule.h"
#include "platform/Module.h"

namespace barcode {
// The symbol for UTF-8 data; a null image when it cannot be encoded, or when the barcode module
// cannot be loaded (then *why, when given, says so in Japanese).
inline QImage encode(int symbology, const QByteArray& utf8, QString* why = nullptr) {
  if (utf8.isEmpty() || symbology == 0) return {};
  auto* draw = module::function(tarvel_zint_encode_v1, "zint", "tarvel_zint_encode_v1", why);
  QImage img;
  if (draw) draw(symbology, utf8.constData(), int(utf8.size()), &img);
  return img;
}
}  // namespace barcode
