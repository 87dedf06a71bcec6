// A test as a person goes through the program: each step waits, polling, for what it needs to
// see (a window mapped, a list open), then acts. The action runs from the event loop, so it may
// open a sheet and run that sheet's own loop while the next steps go on inside it. No step waits
// a fixed time: each has a deadline, and a step that misses it ends the script, closing every
// sheet still open.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace step_script {

struct Step {
  QString waits_for;            // named in the failure
  std::function<bool()> ready;  // polled until true
  std::function<void()> then;   // runs once, when ready
};

// Runs the steps in order; each must become ready within `deadline_ms` of the one before.
// Answers the failure ("waited in vain for …"), or an empty text when every step ran.
QString run(const std::vector<Step>& steps, int deadline_ms);

}  // namespace step_script
