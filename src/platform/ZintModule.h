// The barcode module's entry point (libtarvel_zint.so): symbols drawn by zint.
#pragma once
#include "platform/Module.h"

class QImage;

// The symbol of a zint symbology (BARCODE_...) for size bytes of UTF-8 data into *out: one pixel a
// module, quiet zones included, no text; false (and *out untouched) when zint cannot encode it.
TARVEL_MODULE_EXPORT bool tarvel_zint_encode_v1(int symbology, const char* utf8, int size, QImage* out)
    __attribute__((weak));
