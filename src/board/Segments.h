// Which of the seven segments each character lights on a digit cell, kept apart from the drawing
// so that the table (and the decoding of a rendered face) can be checked without a widget.
#pragma once
#include <cstdint>

namespace seg {

// a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
enum Segment : int { A = 0, B, C, D, E, F, G, Count };

constexpr uint8_t bit(int s) { return uint8_t(1u << s); }

// The segments a character lights: the digits, the minus sign and the blank; every other character
// lights nothing, exactly as a character missing from a seven-segment typeface shows no ink.
constexpr uint8_t segmentsOf(char16_t ch) {
  switch (ch) {
    case u'0':
      return bit(A) | bit(B) | bit(C) | bit(D) | bit(E) | bit(F);
    case u'1':
      return bit(B) | bit(C);
    case u'2':
      return bit(A) | bit(B) | bit(G) | bit(E) | bit(D);
    case u'3':
      return bit(A) | bit(B) | bit(G) | bit(C) | bit(D);
    case u'4':
      return bit(F) | bit(G) | bit(B) | bit(C);
    case u'5':
      return bit(A) | bit(F) | bit(G) | bit(C) | bit(D);
    case u'6':
      return bit(A) | bit(F) | bit(G) | bit(E) | bit(D) | bit(C);
    case u'7':
      return bit(A) | bit(B) | bit(C);
    case u'8':
      return 0x7F;
    case u'9':
      return bit(A) | bit(B) | bit(C) | bit(D) | bit(F) | bit(G);
    case u'-':
      return bit(G);
    case u' ':
      return 0;
    default:
      return 0;
  }
}

// The character of the table showing exactly these segments: ' ' for none, '?' for a pattern that
// no character of the table has.
constexpr char charOf(uint8_t bits) {
  if (bits == 0) return ' ';
  for (char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-'})
    if (segmentsOf(char16_t(c)) == bits) return c;
  return '?';
}

}  // namespace seg
