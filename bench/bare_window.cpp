// The floor of the start-up benchmark: a bare Qt list window, no style sheet, holding as many
// rows as its first argument says (none without one), started and measured the way the program is.
#include <QApplication>
#include <QListWidget>

#include "program/paint_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  const int rows = args.size() > 1 ? args.at(1).toInt() : 0;
  QListWidget window;
  for (int i = 0; i < rows; ++i) window.addItem(QStringLiteral("Task %1").arg(i));
  window.resize(1280, 800);
  window.show();
  paint_probe::arm(&window);
  return app.exec();
}
