// What a copy offers, over its three configurations (no backend and no feed, a backend, a feed
// only): whether update checks run, what Settings says of updates, which Synced tags and
// promises of sync show, whether the Imports page, its sheet and the recovery notice name an
// account, and whether the log-in page has the reviewer link.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cloud/config.h"
#include "dialogs/imports/add_calendar_dialog.h"
#include "dialogs/settings/settings_dialog.h"
#include "imports/imports_controller.h"
#include "program/app_notices.h"
#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/widgets/widget_test_support.h"
#include "tests/windows/update/update_controller_test_support.h"
#include "updates/release_config.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/imports/imports_view.h"
#include "views/sign_in/login_view.h"
#include "widgets/sync_tag.h"

namespace {

using namespace update_controller_test;

// The feed the backend's releases bucket holds, as the settings derive it from the address.
std::string backend_feed() {
  return cloud::config::from_environment(
             [](const char* name) -> std::optional<std::string> {
               if (std::string(name) == "ORVANE_SUPABASE_URL") return "http://127.0.0.1:1";
               return std::nullopt;
             },
             "", "")
      .update_feed_url;
}

QLabel* named(QWidget* in, const char* name) { return in->findChild<QLabel*>(QString::fromLatin1(name)); }

QStringList label_texts(const QWidget* in) {
  QStringList out;
  for (const QLabel* label : in->findChildren<QLabel*>())
    if (!label->text().isEmpty()) out << label->text();
  return out;
}

// What the Imports page says over three calendars of a limit of two, with its Add calendar sheet,
// and the two recovery notices after a damaged library.
QStringList imports_and_recovery_words(store::Store& library, QWidget* window) {
  imports::ImportsController controller(
      library, {.fetch =
                    [](const std::string& url, const std::optional<std::string>&, const std::optional<std::string>&) {
                      return feed_fetch::FetchResult{"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" +
                                                         url.substr(8, 5) + "\r\nEND:VCALENDAR\r\n",
                                                     std::nullopt, std::nullopt};
                    },
                .max_imports = 3});
  for (const char* url :
       {"https://alpha.example/a.ics", "https://bravo.example/b.ics", "https://gamma.example/c.ics"}) {
    controller.add(url);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.adding() && !controller.applying; }, 10000));
  }
  controller.set_max_imports(2);
  ImportsView page(controller, window);
  page.resize(1600, 800);
  page.show();
  page.render();
  QStringList words = label_texts(&page);
  dialogs::AddCalendarDialog sheet(window, controller);
  words << label_texts(&sheet);
  words << app::_explain_recovery({"/data/Orvane/velora.db.damaged-1", std::nullopt})
        << app::_explain_recovery({"/data/Orvane/velora.db.damaged-1", "/data/Orvane/backups/velora-1.db"});
  return words;
}

class CopyOffers : public ControllerTest {};

TEST_F(CopyOffers, EachConfigurationShowsAndStartsOnlyWhatItHas) {
  const struct {
    const char* name;
    cloud::config::Answers copy;
    bool checks;  // both checks read the feed
    bool synced;  // the Synced tags and the promises of sync
  } copies[] = {
      {"no backend and no feed", {.account_service = false, .update_feed = "", .reviewer_door = false}, false, false},
      {"a backend", {.account_service = true, .update_feed = backend_feed(), .reviewer_door = true}, true, true},
      {"a backend without the reviewer credential",
       {.account_service = true, .update_feed = backend_feed(), .reviewer_door = false},
       true,
       true},
      {"a feed only",
       {.account_service = false, .update_feed = "file:///nonexistent/orvane-copy-feed.json", .reviewer_door = false},
       true,
       false},
  };
  ASSERT_EQ(backend_feed(), "http://127.0.0.1:1/storage/v1/object/public/releases/latest.json");
  for (const auto& c : copies) {
    SCOPED_TRACE(c.name);
    const app_testing::ScopedAnswers answers(c.copy);
    EXPECT_EQ(updates::has_update_feed(), c.checks);

    // The checks: the launch's automatic one and one asked for in Settings.
    std::atomic<int> fetches{0};
    update_dialog::ControllerOptions options;
    options.resolve_feed = [] { return updates::resolve_feed_url(); };
    options.fetch = [&](const std::string& url, std::stop_token) {
      EXPECT_EQ(url, *c.copy.update_feed);
      ++fetches;
      return updates::FeedAnswer{};
    };
    update_dialog::UpdateController& controller = make(options);
    window->show();
    bool threads = false;
    const std::vector<Box> boxes = boxes_of([&] {
      for (const bool manual : {false, true}) {
        controller.check(manual);
        threads = threads || !update_dialog::tracked_threads().empty();
        settle([&] { return !controller.busy(); });
      }
    });
    EXPECT_EQ(fetches.load(), c.checks ? 2 : 0);
    EXPECT_EQ(threads, c.checks);
    ASSERT_EQ(boxes.size(), c.checks ? 1u : 0u);
    if (c.checks) {
      EXPECT_EQ(boxes[0].text, UNREACHABLE);
    }
    drain_threads();

    // Settings: the check's button, or the one line that there is none.
    settings_dialog::SettingsOptions settings_options;
    settings_options.theme_id = "moonlight";
    settings_dialog::SettingsDialog settings(window.get(), settings_options);
    EXPECT_EQ(settings.updates_button != nullptr, c.checks);
    ASSERT_EQ(settings.no_updates_label != nullptr, !c.checks);
    if (!c.checks) {
      EXPECT_EQ(settings.no_updates_label->text(),
                settings_dialog::SettingsDialog::no_updates_text(QString::fromStdString(updates::download_page())));
      EXPECT_TRUE(settings.no_updates_label->text().startsWith(QStringLiteral("This copy doesn’t check for updates.")));
      EXPECT_EQ(settings.no_updates_label->textFormat(), Qt::PlainText);
    }
    // Four task defaults and the Lists caption; the Theme caption and the Today summary.
    EXPECT_EQ(settings.findChildren<SyncTag*>().size(), c.synced ? 7u : 0u);

    // Onboarding: the five steps that follow the account, the theme's and the phone's promises.
    views::OnboardingSheet sheet(window.get(), [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(sheet.findChildren<SyncTag*>().size(), c.synced ? 5u : 0u);
    const QString theme_body = QStringLiteral("The app behind this sheet changes as you pick.");
    EXPECT_EQ(named(sheet.pages[2], "obBody")->text(),
              c.synced ? theme_body + QStringLiteral(" It follows you to every device.") : theme_body);
    const QString phone = QStringLiteral("Only the look and card size are chosen on each computer.");
    EXPECT_EQ(named(sheet.defaults_help, "obNote")->text(),
              c.synced ? QStringLiteral("Your defaults will automatically sync to the settings you set up on your "
                                        "phone. ") +
                             phone
                       : phone);

    // The Imports page, its sheet and the recovery notice: only a copy with an account service
    // names an account, and a local one points to what it has instead.
    const QStringList words = imports_and_recovery_words(*library, window.get());
    ASSERT_TRUE(words.contains(QStringLiteral("Paused on this computer"))) << "the held column is drawn";
    const QStringList naming = words.filter(QStringLiteral("account"), Qt::CaseInsensitive);
    if (c.synced) {
      EXPECT_EQ(naming.size(), 5) << naming.join(QStringLiteral(" | ")).toStdString();
    } else {
      EXPECT_TRUE(naming.isEmpty()) << naming.join(QStringLiteral(" | ")).toStdString();
      EXPECT_EQ(words.filter(QStringLiteral("Settings \u25B8 Your data \u25B8 Import backup")).size(), 2);
    }

    // The log-in page (a backend's): the reviewer link only with the build's credential.
    app_testing::RecordingCloud cloud;
    LoginView login(cloud);
    ASSERT_NE(login.reviewer_button, nullptr);
    EXPECT_EQ(login.reviewer_button->isHidden(), !*c.copy.reviewer_door);
  }
  widget_test::drop_stopped_animations();
}

}  // namespace
