// The update screen's words: every text it shows, its mode and button keys, the button row of
// each screen and the table of the Microsoft Store's screens. The controller passes keys and
// screen names and compares the keys it gets back with these constants only.
#pragma once

#include <QString>
#include <array>
#include <utility>
#include <variant>
#include <vector>

class QWidget;

namespace update_panel {

// ---- Status and line texts ----------------------------------------------------------------------
inline const QString CRITICAL_MESSAGE = QStringLiteral(
    "Your Orvane experience continues to improve. A critical update is being pushed to you at this time; please do "
    "not quit the app. Subject to the Orvane terms (RID-AR).");
inline const QString CONNECTING = QStringLiteral("Connecting…");
inline const QString DOWNLOADING = QStringLiteral("Downloading");
inline const QString VERIFYING = QStringLiteral("Verifying…");
inline const QString VERIFIED = QStringLiteral("Verified");
inline const QString RESTARTING = QStringLiteral("Restarting Orvane…");
inline const QString OFFER_LINE = QStringLiteral("A new version of Orvane is ready.");
inline const QString FINISH_FIRST = QStringLiteral("Finish what you’re doing; Orvane restarts to finish the update.");

// ---- Titles and the feed screens' other lines -------------------------------------------------
inline const QString PRODUCT = QStringLiteral("Orvane");  // the eyebrow, before the version
inline const QString TITLE_AVAILABLE = QStringLiteral("Update available");
inline const QString TITLE_UPDATING = QStringLiteral("Updating Orvane");
inline const QString TITLE_FAILED = QStringLiteral("The update didn’t install");
inline const QString PROGRESS_LINE = QStringLiteral("Orvane reopens when it’s done.");
// Follows a failure's own message; begins with a space.
inline const QString INSTALLER_HINT = QStringLiteral(" You can download the installer instead.");
inline const QString BLOCKED_STATUS =
    QStringLiteral("This copy can’t update itself. Install the new version, then open Orvane again.");
inline const QString NOTES_FALLBACK = QStringLiteral("A newer version of Orvane is available.");
// The panel's accessible description, before the running version.
inline const QString RUNNING_PREFIX = QStringLiteral("You’re on Orvane ");

// ---- Mode keys ------------------------------------------------------------------------------------
inline const QString OFFER = QStringLiteral("offer");
inline const QString PROGRESS = QStringLiteral("progress");
inline const QString FAILED = QStringLiteral("failed");
inline const QString BLOCKED = QStringLiteral("blocked");
inline const QString STORE = QStringLiteral("store");

// ---- Button keys and labels ---------------------------------------------------------------------
inline const QString INSTALL = QStringLiteral("install");
inline const QString DOWNLOAD = QStringLiteral("download");
inline const QString SKIP = QStringLiteral("skip");
inline const QString LATER = QStringLiteral("later");
inline const QString CANCEL = QStringLiteral("cancel");
inline const QString RETRY = QStringLiteral("retry");
inline const QString INSTALLER = QStringLiteral("installer");
inline const QString QUIT = QStringLiteral("quit");
inline const QString UPDATE_NOW = QStringLiteral("update");
inline const QString RESTART = QStringLiteral("restart");
inline const QString OK = QStringLiteral("ok");

inline const QString INSTALL_LABEL = QStringLiteral("Install and Relaunch");
inline const QString DOWNLOAD_LABEL = QStringLiteral("Download");
inline const QString SKIP_LABEL = QStringLiteral("Skip this version");
inline const QString LATER_LABEL = QStringLiteral("Later");
inline const QString NOT_NOW_LABEL = QStringLiteral("Not now");  // LATER on a failure
inline const QString CANCEL_LABEL = QStringLiteral("Cancel");
inline const QString RETRY_LABEL = QStringLiteral("Try again");
inline const QString INSTALLER_LABEL = QStringLiteral("Download installer");
inline const QString QUIT_LABEL = QStringLiteral("Quit Orvane");
inline const QString UPDATE_NOW_LABEL = QStringLiteral("Update now");
inline const QString RESTART_LABEL = QStringLiteral("Restart now");
inline const QString OK_LABEL = QStringLiteral("OK");

// ---- Button rows ----------------------------------------------------------------------------------
// An empty slot taking the free width: the entries after it sit at the right.
struct Stretch {
  bool operator==(const Stretch&) const = default;
};
struct ButtonEntry {
  QString key;
  QString label;
  bool primary = false;  // the accent button, the default one, the one holding the keyboard
  bool operator==(const ButtonEntry&) const = default;
};
using RowEntry = std::variant<Stretch, ButtonEntry>;
// Left to right; at most one primary, the right-most entry where there is one.
using ButtonRow = std::vector<RowEntry>;

ButtonRow offer_row(bool can_install);
ButtonRow progress_row(bool critical);
ButtonRow failure_row(bool critical);
ButtonRow blocked_row();

// ---- The Microsoft Store's screens ----------------------------------------------------------------
struct StoreScreen {
  QString heading;
  QString sub;
  QString status;
  ButtonRow buttons;
  bool critical = false;  // the darker dim, and Escape does nothing
};

inline const std::array<std::pair<QString, StoreScreen>, 8> STORE_SCREENS{{
    {QStringLiteral("optional"),
     {TITLE_AVAILABLE, OFFER_LINE, QStringLiteral("The Microsoft Store installs it; Orvane opens again after."),
      {Stretch{}, ButtonEntry{LATER, LATER_LABEL}, ButtonEntry{UPDATE_NOW, UPDATE_NOW_LABEL, true}}, false}},
    {QStringLiteral("required"),
     {QStringLiteral("Update required"), CRITICAL_MESSAGE,
      QStringLiteral("Press Update now: the Microsoft Store installs it and Orvane opens again."),
      {ButtonEntry{QUIT, QUIT_LABEL}, Stretch{}, ButtonEntry{UPDATE_NOW, UPDATE_NOW_LABEL, true}}, true}},
    {QStringLiteral("critical"), {TITLE_UPDATING, CRITICAL_MESSAGE, CONNECTING, {}, true}},
    {QStringLiteral("critical_failed"),
     {TITLE_FAILED, CRITICAL_MESSAGE, QStringLiteral("The Microsoft Store couldn’t install the update."),
      {ButtonEntry{QUIT, QUIT_LABEL}, Stretch{}, ButtonEntry{RETRY, RETRY_LABEL, true}}, true}},
    {QStringLiteral("ready"),
     {QStringLiteral("Update ready"), QStringLiteral("A new version of Orvane is downloaded."),
      QStringLiteral("Restart now to use it, or it installs by itself when you close the window or quit."),
      {Stretch{}, ButtonEntry{LATER, LATER_LABEL}, ButtonEntry{RESTART, RESTART_LABEL, true}}, false}},
    {QStringLiteral("installing"),
     {TITLE_UPDATING, QStringLiteral("The Microsoft Store is installing the update."),
      QStringLiteral("Orvane opens again when it’s done."), {}, true}},
    {QStringLiteral("installed"),
     {QStringLiteral("Update installed"), QStringLiteral("The update is installed."),
      QStringLiteral("Orvane will use it the next time it opens."), {Stretch{}, ButtonEntry{OK, OK_LABEL, true}},
      false}},
    {QStringLiteral("failed"),
     {TITLE_FAILED, QStringLiteral("The update couldn’t be installed."),
      QStringLiteral("The Microsoft Store’s Downloads page opens so you can try there."),
      {Stretch{}, ButtonEntry{OK, OK_LABEL, true}}, false}},
}};

// The screens whose line is the critical message, shown in the lead style. "installing" is
// critical but its line is plain.
inline const std::array<QString, 3> STORE_CRITICAL{QStringLiteral("required"), QStringLiteral("critical"),
                                                   QStringLiteral("critical_failed")};

// The Store screen of `key`; std::out_of_range for a key the table lacks.
const StoreScreen& store_entry(const QString& key);
bool is_store_critical(const QString& key);

// The release notes without their "# Orvane x.y.z" title line, trimmed; the fallback line when
// nothing else is left.
QString notes_body(const QString& notes);

// What the panel covers: the central widget of the main window holding `widget`, else `widget`.
QWidget* host_for(QWidget* widget);

}  // namespace update_panel
