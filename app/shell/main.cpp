// The Orvane program. It has no window yet: it sets up its log, takes the single-instance
// lock (or hands over to the copy that holds it), starts Qt and leaves.
#include <QApplication>

#include <memory>

#include "shell/diagnostics.h"
#include "shell/identity.h"
#include "shell/single_instance.h"

int main(int argc, char** argv) {
  // Before anything else, so the lock, Qt and every failure after this have somewhere to go.
  diagnostics::setup_logging();
  std::unique_ptr<QLockFile> lock;
  try {
    lock = single_instance::acquire();
  } catch (const std::exception&) {
    diagnostics::logger("velora.app").exception("cannot make the data folder");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(identity::APP_NAME.data(), identity::APP_NAME.size()));
  QApplication::setApplicationVersion(QString::fromUtf8(identity::VERSION.data(), identity::VERSION.size()));
  if (!lock) {
    if (!single_instance::ask_running_copy_to_show())
      diagnostics::logger("velora.app").warning("another copy is already open but did not answer");
    return 0;
  }
  const std::unique_ptr<QLocalServer> server = single_instance::listen([] {});
  return 0;
}
