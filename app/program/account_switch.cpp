/*
 * Words the two questions asked when an account meets lists it doesn't own, and switches the
 * active library. The questions are only built here; showing them and acting on the answer is left
 * to the caller.
 */
#include "program/account_switch.h"

#include "system/paths.h"

namespace accounts {

project_dialogs::ConfirmSpec adopt_question(const std::string& email) {
  const std::string who = email.empty() ? "this account" : email;
  project_dialogs::ConfirmSpec spec;
  spec.title = "Use this computer's lists?";
  spec.message = "Add the lists and tasks on this computer to " + who + "?";
  spec.detail = "They belonged to the account you deleted. If you don't, you stay signed out and they stay here only.";
  spec.confirm_label = "Add them";
  spec.cancel_label = "Not now";
  spec.destructive = false;
  return spec;
}

project_dialogs::ConfirmSpec switch_question(const std::string& email, const std::string& linked_email) {
  const std::string w = email.empty() ? "this account" : email;
  const std::string l = linked_email.empty() ? "another account" : linked_email;
  // The detail follows a message that has already said "another account", so without an address it
  // says "the other account".
  const std::string l2 = linked_email.empty() ? "the other account" : linked_email;
  project_dialogs::ConfirmSpec spec;
  spec.title = "Open " + w + "'s library?";
  spec.message = "The lists on this computer belong to " + l + ", so " + w +
                 " gets its own library. Orvane restarts to open it.";
  spec.detail = "Nothing in " + l2 + "'s library changes. Sign in with it to go back.";
  spec.confirm_label = "Open";
  spec.cancel_label = "Cancel";
  spec.destructive = false;
  return spec;
}

// The target is stored before the relaunch is requested, so the restarted program can find it. If
// that request throws, the previous library is put back and the exception passed on, leaving this
// run on its old library.
void switch_active_library(const std::string& target, app::Relauncher& relauncher) {
  const std::string previous = paths::active_library();
  paths::set_active_library(target);
  try {
    relauncher.relaunch_after_exit();
  } catch (...) {
    paths::set_active_library(previous);
    throw;
  }
}

}  // namespace accounts
