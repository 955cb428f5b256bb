// Picture of the stop-name dot matrix for docs/: a two-character name standing still and a
// seven-character name caught at two moments of its scroll, in the board's start-up colours, and
// once in other colours; enlarged x3 without smoothing so that every dot shows.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "board/ChimeiCtl_B.h"
#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/ImageFile.h"

namespace {
constexpr int kScale = 3;

// The board's instance as the start-up options leave it: yellow dots on grey (COLORREF 0x00FFFF is
// yellow). Other colours are what the options dialog can choose.
QImage render(const QString& name, qint64 at, uint32_t back = 0x808080, uint32_t fore = 0x00FFFF) {
  ChimeiCtl_B c;
  c.ReadProperties({{QStringLiteral("ForeColor"), 8438015u}, {QStringLiteral("Appearance"), 0}});
  c.setBackColor(back);
  c.setForeColor(fore);
  qint64 ms = 0;
  c.setTimeSource([&] { return ms; });
  c.setSpeed(200);
  c.setScrollStartWait(0);
  c.SetChimei(name);
  ms = at;
  c.advance();
  QImage shot = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return shot.scaled(shot.size() * kScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/chimei.png");

  const QImage still = render(QStringLiteral("新宿"), 0);
  // 2 px a millisecond: after 60 ms the name has risen 120 px into the window.
  const QImage rising = render(QStringLiteral("東京駅八重洲口"), 60);
  const QImage risen = render(QStringLiteral("東京駅八重洲口"), 150);
  // The same name in a dark field with orange dots, as a user may set it in the options.
  const QImage dark = render(QStringLiteral("東京駅八重洲口"), 150, 0x202020, 0x0090FF);

  const int bezel = 10, gap = 36, caption = 56;
  const QList<QPair<QImage, QString>> panels = {{still, QStringLiteral("2文字")},
                                                {rising, QStringLiteral("7文字 (上昇中)")},
                                                {risen, QStringLiteral("7文字 (通過中)")},
                                                {dark, QStringLiteral("色の設定例")}};
  const int w = gap + int(panels.size()) * (still.width() + 2 * bezel + gap);
  const int h = gap + still.height() + 2 * bezel + caption;
  QImage sheet(w, h, QImage::Format_RGB32);
  sheet.fill(QColor(0x2B, 0x2D, 0x30));
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  int x = gap;
  for (const auto& [img, text] : panels) {
    const QRect housing(x, gap, img.width() + 2 * bezel, img.height() + 2 * bezel);
    p.setPen(QPen(QColor(0x55, 0x58, 0x5C), 2));
    p.setBrush(QColor(0x14, 0x14, 0x14));
    p.drawRoundedRect(housing, 6, 6);
    p.drawImage(x + bezel, gap + bezel, img);
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.setFont(jfont(JFace::PGothic, 15));
    p.drawText(QRect(x - gap / 2, housing.bottom() + 8, housing.width() + gap, caption - 12), Qt::AlignCenter, text);
    x += housing.width() + gap;
  }
  p.end();
  QString why;
  if (!saveImageFile(sheet, out, "PNG", &why)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(out), qPrintable(why));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  return 0;
}
