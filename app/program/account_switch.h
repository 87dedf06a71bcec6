// The two questions asked when an account signs in on this computer, and the switch of the
// active library that restarts the program into another account's own library.
#pragma once

#include <string>

#include "rules/project_dialogs.h"
#include "shell/relaunch.h"

namespace accounts {

// What the switch reads of the signing-in session.
struct Session {
  std::string user_id;
  std::string email;  // may be empty
};

// Before this computer's lists join the account signing in (after an account was deleted here).
project_dialogs::ConfirmSpec adopt_question(const std::string& email);
// Before the restart into the signing-in account's own library.
project_dialogs::ConfirmSpec switch_question(const std::string& email, const std::string& linked_email);

// Records `target` as the active library and starts the relaunch; when the relaunch cannot be
// started the previous name is written back and the error goes on to the caller.
void switch_active_library(const std::string& target, app::Relauncher& relauncher);

}  // namespace accounts
