// Typefaces: ask for the face the settings name first, then the free face of the same kind installed
// on this system.
#pragma once
#include <QFont>

enum class JFace { Gothic, Mincho, PGothic };
// The Windows face names the layouts use.
QString faceName(JFace face);
// A font of that face at a size in pixels (never DPI-scaled points).
QFont jfont(JFace face, int pixelSize, bool bold = false);
// A font from a face name as the layouts write it ("ＭＳ ゴシック", ...).
QFont jfont(const QString& windowsName, int pixelSize, bool bold = false);
// Reads the system's font configuration and font caches on a worker thread, so that the first text
// the windows draw does not wait for it. Called once, first thing at start-up.
void preloadFontConfiguration();
