#include "program/app.h"

#include "platform/quit_signals.h"
#include "platform/text_locale.h"
#include "program/paint_probe.h"
#include "system/diagnostics.h"

OrvaneApplication::OrvaneApplication(int& argc, char** argv, app::RuntimeOptions options) : QApplication(argc, argv) {
  text_locale::use_utf8_characters();
  runtime_ = std::make_unique<app::AppRuntime>(*this, std::move(options));
}

OrvaneApplication::~OrvaneApplication() { runtime_.reset(); }

int OrvaneApplication::run() {
  runtime_->show_at_start(arguments());
  paint_probe::arm(runtime_->main.get());
  // A signal quits as the Quit command does. Heard from the loop only: a quit asked before it
  // runs would be dropped, so one caught during the start waits in the pipe until then.
  const quit_signals::Listener signal_quit([] { QCoreApplication::quit(); });
  return exec();
}

bool OrvaneApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
    return false;
  }
}

bool OrvaneApplication::event(QEvent* event) {
  // Events that arrive while the parts are built are only passed on.
  if (runtime_) {
    try {
      runtime_->on_application_event(event);
    } catch (...) {
      diagnostics::logger().exception("uncaught exception");
    }
  }
  return QApplication::event(event);
}
