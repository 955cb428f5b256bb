// The barcode module: zint's symbols as pictures, built as its own library.
#include "platform/ZintModule.h"

#include <zint.h>

#include <QImage>
#include <memory>

// Encodes the text with zint and copies the resulting bitmap into a QImage. The symbol owns its
// bitmap and is freed on every return, hence the copy; out is written only on success.
bool tarvel_zint_encode_v1(int symbology, const char* utf8, int size, QImage* out) {
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
  if (!s) return false;
  s->symbology = symbology;
  s->input_mode = UNICODE_MODE;
  s->show_hrt = 0;
  s->scale = 0.5f;  // one pixel a module
  s->output_options |= BARCODE_QUIET_ZONES;
  const int rc = ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(utf8), size, 0);
  // Codes below ZINT_ERROR are warnings, and their picture is still used.
  if (rc >= ZINT_ERROR || !s->bitmap || s->bitmap_width <= 0 || s->bitmap_height <= 0) return false;
  const int bw = s->bitmap_width, bh = s->bitmap_height;
  QImage img(bw, bh, QImage::Format_RGB32);
  const unsigned char* px = s->bitmap;
  for (int y = 0; y < bh; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Rows follow each other without padding, three bytes a pixel.
    for (int x = 0; x < bw; ++x, px += 3) line[x] = qRgb(px[0], px[1], px[2]);
  }
  *out = img;
  return true;
}
