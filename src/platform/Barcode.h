// Barcodes and QR codes drawn by zint as pictures: one pixel a module, quiet zones included, no text.
// Header only, so the companion library and the program each compile it against the same zint.
#pragma once
#include <zint.h>

#include <QByteArray>
#include <QImage>
#include <memory>

namespace barcode {
// The symbol of a zint symbology (BARCODE_...) for UTF-8 data; a null image when zint cannot encode it.
inline QImage encode(int symbology, const QByteArray& utf8) {
  if (utf8.isEmpty() || symbology == 0) return {};
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
  if (!s) return {};
  s->symbology = symbology;
  s->input_mode = UNICODE_MODE;
  s->show_hrt = 0;
  s->scale = 0.5f;  // one pixel a module
  s->output_options |= BARCODE_QUIET_ZONES;
  const int rc = ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                            int(utf8.size()), 0);
  if (rc >= ZINT_ERROR || !s->bitmap || s->bitmap_width <= 0 || s->bitmap_height <= 0) return {};
  const int bw = s->bitmap_width, bh = s->bitmap_height;
  QImage img(bw, bh, QImage::Format_RGB32);
  const unsigned char* px = s->bitmap;
  for (int y = 0; y < bh; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < bw; ++x, px += 3) line[x] = qRgb(px[0], px[1], px[2]);
  }
  return img;
}
}  // namespace barcode
