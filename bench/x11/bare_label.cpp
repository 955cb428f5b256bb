// The second yardstick: the same bare window holding one label in the board's Japanese face, so the
// cost of finding and loading that face is part of the comparison.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowTitle(QStringLiteral("bare"));
  w.setGeometry(0, 0, 564, 234);
  QLabel label(QStringLiteral("運賃表示器"), &w);
  QFont f;
  f.setFamilies({QStringLiteral("IPAGothic")});
  f.setPixelSize(19);
  label.setFont(f);
  label.setGeometry(10, 10, 300, 30);
  w.show();
  return app.exec();
}
