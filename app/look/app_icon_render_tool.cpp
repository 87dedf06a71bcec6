// The build step's tool: writes the application's artwork, the padded painting at 1024 px,
// as the PNG file named on the command line.
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "look/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  // No screen is needed to paint an image.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QImage image = app_icon::paint_icon(1024, app_icon::ART_RINGS, true);
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "couldn't write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
