// The floor of the start-up benchmark: a bare Qt window, no style sheet, painting a few texts
// with drawText, started and measured the way the program is.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "program/paint_probe.h"

namespace {

class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < 20; ++i) p.drawText(20 + 180 * (i % 6), 40 + 60 * (i / 6), QStringLiteral("List %1").arg(i));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Bare window;
  window.resize(1280, 800);
  window.show();
  paint_probe::arm(&window);
  return app.exec();
}
