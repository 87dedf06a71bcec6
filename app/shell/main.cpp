// The Orvane program. It has no window yet: it starts Qt and leaves at once.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_APP_VERSION));
  return 0;
}
