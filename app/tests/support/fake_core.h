// A stand-in for liborvane_core's function table that forwards to the real core and can be told
// to fail one of its operations, to answer commands the core does not have with a canned
// result, or to report other events. Every operation it sees is logged.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orvane_core.h"

namespace fake_core {

struct Canned {
  std::string result = "null";
  std::vector<std::string> events;
};

struct Control {
  // Operation ("open", "call", "release", "reopen", "checkpoint") -> which coming occurrence
  // fails (1 = the next one). The failure is a sqlite-kind error, or a fault for "release".
  std::map<std::string, int> fail_at;
  // Commands answered here without reaching the core.
  std::map<std::string, Canned> canned;
  // Commands refused here with this message, as the core refuses bad values.
  std::map<std::string, std::string> refused;
  // Commands that reach the core but report these events instead of its own.
  std::map<std::string, std::vector<std::string>> events;
  // Runs inside every "call", before it is answered.
  std::function<void(const std::string& method)> during_call;
  // "open <version>", "call <method> <args>", "release", "reopen", "checkpoint".
  std::vector<std::string> log;
};

// Installs the stand-in (with a fresh control) as the module the application loads.
Control& install();
// Goes back to the real core.
void uninstall();
Control& control();

// The operations logged, without their details ("call get_meta" for a call).
std::vector<std::string> ops();
// The argument text of the last call of `method` ("" when there was none).
std::string last_args(const std::string& method);

// Installs on construction, uninstalls on destruction.
struct Scope {
  Scope() : control(install()) {}
  ~Scope() { uninstall(); }
  Control& control;
};

}  // namespace fake_core
