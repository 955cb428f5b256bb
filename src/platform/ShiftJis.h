// Code page 932 text: every byte string that crosses a file or the companion library passes here.
#pragma once
#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace sjis {
// Unicode to code page 932. The JIS forms that Linux input methods type for 〜 ‖ − ¢ £ ¬ —
// (U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC, U+2014) take the code page's bytes of their
// counterparts (～ ∥ － ￠ ￡ ￢ ―). A character the code page cannot hold at all becomes a single
// "?" (0x3F), as the code page's own converter does, so byte counts match what the files expect.
QByteArray encode(const QString& text);
// The first character of text that the code page cannot hold, not even as a counterpart above
// (é, hangul, 𠮷 ...); 0 when there is none.
char32_t firstUnholdable(const QString& text);
// The counterpart pairs folded onto one form, so two names that the code page writes alike compare
// equal; hasCounterparts tells whether text holds any of them, in either form.
QString foldCounterparts(const QString& text);
bool hasCounterparts(const QString& text);
// Code page 932 to Unicode (0x8160 is U+FF5E, 0x5C is a backslash).
QString decode(const QByteArray& bytes);
// Number of code page 932 bytes of text.
int byteLength(const QString& text);
// True when every character of text survives a round trip through the code page.
bool representable(const QString& text);
// A file dialog's filter as the companion library takes it: description/pattern pairs, each part
// ended by a NUL character and the list by one more, in the code page.
QByteArray fileFilter(std::initializer_list<const char*> utf8Parts);
}  // namespace sjis
