// The account's sheets over a window, in each look: the manage-account sheet with Google only,
// with Google primary and Apple linked, and busy while a method is made primary; the final
// deletion dialog with its box ticked.
#include <QCheckBox>
#include <QDialog>

#include "dialogs/account_dialog.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/recording_cloud.h"

namespace shots {

namespace {

using app_testing::RecordingCloud;

// The sheet over a controller that lives with the scene.
QWidget* account_scene(bool tahoe, QSize size, std::function<void(RecordingCloud&)> state) {
  return float_scene(tahoe, size, [state = std::move(state)](QWidget* scene) -> QWidget* {
    auto* cloud = new RecordingCloud;
    cloud->setParent(scene);
    cloud->signed_in_now = true;
    cloud->email_now = QStringLiteral("ada.lovelace@example.com");
    auto* d = new dialogs::ManageAccountDialog(scene, *cloud);
    cloud->change(state);
    d->show();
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
    states.push_back({"account-delete-final-" + look, false, [tahoe] {
                        return float_scene(tahoe, {720, 400}, [](QWidget* scene) -> QWidget* {
                          auto* d = new dialogs::DeleteConfirmDialog(scene, QStringLiteral("ada.lovelace@example.com"));
                          d->understand->setChecked(true);
                          d->show();
                          return d;
                        });
                      }});
  }
}

}  // namespace shots
