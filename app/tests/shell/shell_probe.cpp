// A second program for the shell's tests: the log hooks and the single-instance lock act on
// the whole process (terminate handler, Qt message handler, a lock held by another process),
// so each case runs here in a process of its own. The data folder comes from XDG_DATA_HOME.
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "shell/file_io.h"
#include "shell/guarded_connect.h"
#include "shell/single_instance.h"
#include "system/diagnostics.h"
#include "system/paths.h"

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

void marker_terminate() {
  std::fputs("marker terminate\n", stderr);
  std::abort();
}

void marker_qt(QtMsgType, const QMessageLogContext&, const QString& text) { say("marker qt: " + text.toStdString()); }

struct Unraisable {
  ~Unraisable() {
    diagnostics::run_unraisable("Unraisable::~Unraisable", [] { throw std::runtime_error("cleanup broke"); });
  }
};

// Holds the lock (taken before any Qt application object exists) and answers show requests
// until standard input closes.
int hold(int argc, char** argv) {
  std::unique_ptr<QLockFile> lock = single_instance::acquire();
  say(lock ? "held" : "none");
  if (!lock) return 1;
  QCoreApplication app(argc, argv);
  std::unique_ptr<QLocalServer> server = single_instance::listen([] { say("shown"); });
  say(server->isListening() ? "listening" : "not listening");
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buf[64];
    if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) app.quit();
  });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string arg = argc > 2 ? argv[2] : "";
  if (mode == "hold") return hold(argc, argv);
  if (mode == "save" && argc > 3) {
    // One save of argv[3] bytes over the file at `arg`, as an export writes it.
    file_io::write_replacing(arg, std::string(std::stoul(argv[3]), 'n'));
    say("saved");
    return 0;
  }
  if (mode == "acquire") {
    say(single_instance::acquire() ? "held" : "none");
    return 0;
  }
  if (mode == "ask") {
    QCoreApplication app(argc, argv);
    say(single_instance::ask_running_copy_to_show() ? "true" : "false");
    return 0;
  }
  if (mode == "log-unwritable") {
    std::set_terminate(marker_terminate);
    qInstallMessageHandler(marker_qt);
    say(diagnostics::setup_logging() ? "path" : "none");
    say(std::get_terminate() == marker_terminate ? "terminate kept" : "terminate replaced");
    qWarning("after");
    return 0;
  }

  auto first = diagnostics::setup_logging();
  if (!first) {
    say("none");
    return 2;
  }
  if (mode == "log-twice") {
    say(first->string());
    auto second = diagnostics::setup_logging();
    say(second ? second->string() : "none");
  } else if (mode == "log-qt") {
    qDebug("debug %s", arg.c_str());
    qInfo("info %s", arg.c_str());
    qWarning("%s", arg.c_str());
    qCritical("critical %s", arg.c_str());
  } else if (mode == "log-names") {
    diagnostics::logger("velora.app").info("app info");
    diagnostics::logger("velora.app").debug("app debug");
    diagnostics::logger("veloraish").error("outside error");
    diagnostics::logger("other").error("other error");
  } else if (mode == "log-thread") {
    std::thread worker(diagnostics::worker("orvane-sync", [] { throw std::runtime_error("sync broke"); }));
    worker.join();
    std::thread unnamed(diagnostics::worker("", [] { throw 7; }));
    unnamed.join();
    say("after");
  } else if (mode == "log-terminate") {
    throw std::runtime_error("main broke");
  } else if (mode == "log-unraisable") {
    { Unraisable u; }
    say("after");
  } else if (mode == "log-slot") {
    QCoreApplication app(argc, argv);
    QObject sender;
    int calls = 0;
    guarded::guarded_connect(&sender, &QObject::objectNameChanged, &sender, [&](const QString& name) {
      ++calls;
      throw std::runtime_error("slot broke for " + name.toStdString());
    });
    sender.setObjectName("first");
    sender.setObjectName("second");
    say("survived " + std::to_string(calls));
  } else if (mode == "log-active") {
    say(paths::active_library());
  } else if (mode == "log-record") {
    // Logs one record of `arg` bytes; with "lock", after taking the single-instance lock.
    std::unique_ptr<QLockFile> lock;
    if (argc > 3 && std::strcmp(argv[3], "lock") == 0) lock = single_instance::acquire();
    diagnostics::logger().info(std::string(std::stoul(arg), 'r'));
  } else {
    say("unknown mode");
    return 2;
  }
  return 0;
}
