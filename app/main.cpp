// The fare board simulator: the board is the first window; the rest follows from its load.
#include <QApplication>

#include "board/Form1.h"
#include "forms.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvel"));
  app.setQuitOnLastWindowClosed(false);
  win::installWidgetMsgBox();
  Forms::Form1().Form_Load();
  return app.exec();
}
