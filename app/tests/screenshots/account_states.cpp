// The account's sheets over a window, in each look: the manage-account sheet with Google only,
// with Google primary and Apple linked, and busy while a method is made primary; the final
// deletion dialog with its box ticked; the Settings sheet's Account page signed out and signed in.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "dialogs/account_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "look/theme.h"
#include "seam/store.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/recording_cloud.h"

namespace shots {

namespace {

using app_testing::RecordingCloud;

// The sheet over a controller that lives with the scene.
QWidget* account_scene(bool tahoe, QSize size, std::function<void(RecordingCloud&)> state) {
  // The state function is moved into the lambda, because the lambda builds the sheet from the
  // scene that float_scene hands it and needs a copy that outlives this call's parameter.
  return float_scene(tahoe, size, [state = std::move(state)](QWidget* scene) -> QWidget* {
    auto* cloud = new RecordingCloud;
    // The sheet takes the controller by reference, so the controller has to outlast this lambda;
    // as a child of the scene it is deleted with it.
    cloud->setParent(scene);
    cloud->signed_in_now = true;
    cloud->email_now = QStringLiteral("ada.lovelace@example.com");
    auto* d = new dialogs::ManageAccountDialog(scene, *cloud);
    // The sheet already exists here, so it meets the connected methods as a change, unlike
    // settings_account_scene, which sets its state before the sheet is built.
    cloud->change(state);
    d->show();
    return d;
  });
}

// A library file of its own for each picture, with a name and accepted terms, living with `owner`.
store::Store* named_library(QObject* owner) {
  // The folder and the counter are shared by all calls in the run, so the files are account-1.db,
  // account-2.db and so on, and the folder is removed when the program ends.
  static QTemporaryDir folder;
  static int n = 0;
  const std::string path = QDir(folder.path()).filePath(QStringLiteral("account-%1.db").arg(++n)).toStdString();
  // set_database_path gives back the function it replaces. The new one holds its own copy of the
  // path and is in force just while the Store is constructed; without putting the old one back,
  // later stores would open this picture's file too.
  const store::DatabasePathFn previous = store::set_database_path([path] { return std::filesystem::path(path); });
  auto* library = new store::Store(owner);
  store::set_database_path(previous);
  library->set_meta("profile_name", std::string("Ada Lovelace"));
  library->set_meta("terms_accepted", std::string("2026-11-30"));
  return library;
}

// The Settings sheet on its Account page over a controller in the state `state` sets.
QWidget* settings_account_scene(bool tahoe, std::function<void(RecordingCloud&)> state) {
  return float_scene(tahoe, {760, 720}, [state = std::move(state)](QWidget* scene) -> QWidget* {
    auto* cloud = new RecordingCloud;
    cloud->setParent(scene);
    cloud->store_now = named_library(scene);
    // Runs before the sheet is built, so the sheet starts out in this state. The signed-out
    // picture passes an empty function and keeps what the controller starts with.
    state(*cloud);
    settings_dialog::SettingsOptions options;
    options.theme_id = theme::active_theme().toStdString();
    options.cloud = cloud;
    auto* d = new settings_dialog::SettingsDialog(scene, options);
    d->show();
    // Delivers the events that showing the sheet has queued before the page is switched.
    QApplication::processEvents();
    d->show_tab(settings_dialog::ACCOUNT);
    // Puts the pill's slide at PILL_SLIDE_MS at once, so the picture does not depend on how far it
    // had run. The pointer may be null, hence the test.
    if (d->_pill_anim) d->_pill_anim->setCurrentTime(settings_dialog::PILL_SLIDE_MS);
    // Qt deletes a widget's effect when null is set, so the page is drawn plainly; with no effect
    // installed this does nothing.
    d->_pages->currentWidget()->setGraphicsEffect(nullptr);
    return d;
  });
}

}  // namespace

void add_account_states(Registry& states) {
  for (const bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("tahoe") : QStringLiteral("minimal");
    states.push_back({"account-sheet-google-" + look, false, [tahoe] {
                        return account_scene(tahoe, {760, 640}, [](RecordingCloud& c) {
                          c.connected_now = {"google"};
                          c.primary_now = QStringLiteral("google");
                        });
                      }});
    states.push_back({"account-sheet-linked-" + look, false, [tahoe] {
                        return account_scene(tahoe, {760, 640}, [](RecordingCloud& c) {
                          c.connected_now = {"google", "apple"};
                          c.primary_now = QStringLiteral("google");
                        });
                      }});
    states.push_back({"account-sheet-busy-" + look, false, [tahoe] {
                        return account_scene(tahoe, {760, 640}, [](RecordingCloud& c) {
                          c.connected_now = {"google", "apple"};
                          c.primary_now = QStringLiteral("google");
                          c.changing_now = true;
                        });
                      }});
    // This dialog takes the address as text and needs no controller, so it goes straight to
    // float_scene.
    states.push_back({"account-delete-final-" + look, false, [tahoe] {
                        return float_scene(tahoe, {720, 400}, [](QWidget* scene) -> QWidget* {
                          auto* d = new dialogs::DeleteConfirmDialog(scene, QStringLiteral("ada.lovelace@example.com"));
                          d->understand->setChecked(true);
                          d->show();
                          return d;
                        });
                      }});
  }
  // The same flag is spelled "glass" here and "tahoe" in the loop above, so these names end in
  // -glass or -minimal.
  for (const bool tahoe : {true, false}) {
    const QString look = tahoe ? QStringLiteral("glass") : QStringLiteral("minimal");
    states.push_back({"settings-account-signed-out-" + look, false, [tahoe] {
                        return settings_account_scene(tahoe, [](RecordingCloud&) {});
                      }});
    states.push_back({"settings-account-signed-in-" + look, false, [tahoe] {
                        return settings_account_scene(tahoe, [](RecordingCloud& c) {
                          c.signed_in_now = true;
                          c.email_now = QStringLiteral("ada.lovelace@example.com");
                          c.status_now = QStringLiteral("Synced just now · 2 changes waiting · live");
                        });
                      }});
  }
}

}  // namespace shots
