// The yardstick of the start-up benchmark: a bare 564 x 234 Qt window, Qt Widgets and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowTitle(QStringLiteral("bare"));
  w.setGeometry(0, 0, 564, 234);
  w.show();
  return app.exec();
}
