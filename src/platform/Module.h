// The program's feature modules: shared libraries beside the executable (libtarvel_<name>.so) that
// hold the code needing a heavy library (the local server, zip reading, barcodes, sound), loaded at
// the first use of their feature so that the program starts without those libraries.
#pragma once
#include <QString>

namespace module {
// The file name of a module: "libtarvel_<name>.so".
QString fileName(const char* name);

// The address of an exported function of the module, which is loaded (and kept) at the first call;
// null when the module is missing or broken, with *why (when given) saying so in Japanese. Looked
// for beside the executable, then beside the binary this code is part of (the companion library).
// Safe from any thread.
void* resolve(const char* name, const char* symbol, QString* why = nullptr);

// A function of a module: `linked` when the binary already holds it (programs that link the
// module's code, such as the tests, declare it weak), else the one the module exports.
template <typename F>
F* function(F* linked, const char* name, const char* symbol, QString* why = nullptr) {
  if (linked) return linked;
  return reinterpret_cast<F*>(resolve(name, symbol, why));
}
}  // namespace module

// Marks a module's exported entry points.
#define TARVEL_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
