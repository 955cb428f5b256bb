// The fare board simulator: the board is the first window; the rest follows from its load.
#include <QApplication>

#include "forms.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvel"));
  app.setQuitOnLastWindowClosed(false);
  win::installWidgetMsgBox();
  Forms::StartUp();
  return app.exec();
}
