// The update screen's words, keys, rows and Store screens, the release notes' body and the
// widget the panel covers.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QSet>
#include <stdexcept>

#include "widgets/update/update_panel_texts.h"

namespace {

using namespace update_panel;

// Code points, so ’ and … are checked as the characters themselves.
std::u32string points(const QString& s) {
  // Surrogate pairs become one value each, so the comparison is by character and does not depend
  // on how the source file or the console encodes the text.
  const QList<uint> ucs = s.toUcs4();
  return std::u32string(ucs.begin(), ucs.end());
}

TEST(UpdatePanelTexts, EveryTextByCodePoints) {
  const std::pair<QString, std::u32string> texts[] = {
      {CRITICAL_MESSAGE,
       U"Your Orvane experience continues to improve. A critical update is being pushed to you at this time; please do not "
       U"quit the app. Subject to the Orvane terms (RID-AR)."},
      {CONNECTING, U"Connecting\u2026"},
      {DOWNLOADING, U"Downloading"},
      {VERIFYING, U"Verifying\u2026"},
      {VERIFIED, U"Verified"},
      {RESTARTING, U"Restarting Orvane\u2026"},
      {OFFER_LINE, U"A new version of Orvane is ready."},
      {FINISH_FIRST, U"Finish what you\u2019re doing; Orvane restarts to finish the update."},
      {TITLE_AVAILABLE, U"Update available"},
      {TITLE_UPDATING, U"Updating Orvane"},
      {TITLE_FAILED, U"The update didn\u2019t install"},
      {PROGRESS_LINE, U"Orvane reopens when it\u2019s done."},
      {INSTALLER_HINT, U" You can download the installer instead."},
      {BLOCKED_STATUS, U"This copy can\u2019t update itself. Install the new version, then open Orvane again."},
      {NOTES_FALLBACK, U"A newer version of Orvane is available."},
      {RUNNING_PREFIX, U"You\u2019re on Orvane "},
      {INSTALL_LABEL, U"Install and Relaunch"},
      {DOWNLOAD_LABEL, U"Download"},
      {SKIP_LABEL, U"Skip this version"},
      {LATER_LABEL, U"Later"},
      {NOT_NOW_LABEL, U"Not now"},
      {CANCEL_LABEL, U"Cancel"},
      {RETRY_LABEL, U"Try again"},
      {INSTALLER_LABEL, U"Download installer"},
      {QUIT_LABEL, U"Quit Orvane"},
      {UPDATE_NOW_LABEL, U"Update now"},
      {RESTART_LABEL, U"Restart now"},
      {OK_LABEL, U"OK"},
  };
  // The text is added to the message because a failed comparison of code points alone would be
  // hard to read.
  for (const auto& [text, want] : texts) EXPECT_EQ(points(text), want) << text.toStdString();
}

TEST(UpdatePanelTexts, ModeAndButtonKeys) {
  // The extra parentheses keep the commas inside the braces from being read as separate arguments
  // of the macro.
  EXPECT_EQ((QStringList{OFFER, PROGRESS, FAILED, BLOCKED, STORE}),
            (QStringList{"offer", "progress", "failed", "blocked", "store"}));
  const QStringList keys{INSTALL, DOWNLOAD, SKIP, LATER, CANCEL, RETRY, INSTALLER, QUIT, UPDATE_NOW, RESTART, OK};
  EXPECT_EQ(keys, (QStringList{"install", "download", "skip", "later", "cancel", "retry", "installer", "quit", "update",
                               "restart", "ok"}));
  // A set drops duplicates, so a size of 11 proves that no two buttons share a key.
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 11);
}

// Shortens the expected rows below; a button is an ordinary one unless `primary` is given.
ButtonEntry b(const QString& key, const QString& label, bool primary = false) { return {key, label, primary}; }

// Rows are compared entry by entry, so the order, the place of the stretch and the primary mark
// all count. The flag chooses the variant: `offer_row(true)` installs where false downloads,
// `progress_row(true)` has no buttons at all, and `failure_row(true)` offers Quit and Try again in
// place of Not now.
TEST(UpdatePanelTexts, TheFeedScreensRows) {
  const std::pair<ButtonRow, ButtonRow> rows[] = {
      {offer_row(true), {b(SKIP, "Skip this version"), Stretch{}, b(LATER, "Later"), b(INSTALL, "Install and Relaunch", true)}},
      {offer_row(false), {b(SKIP, "Skip this version"), Stretch{}, b(LATER, "Later"), b(DOWNLOAD, "Download", true)}},
      {progress_row(false), {Stretch{}, b(CANCEL, "Cancel")}},
      {progress_row(true), {}},
      {failure_row(false), {Stretch{}, b(LATER, "Not now"), b(INSTALLER, "Download installer", true)}},
      {failure_row(true),
       {b(QUIT, "Quit Orvane"), Stretch{}, b(INSTALLER, "Download installer"), b(RETRY, "Try again", true)}},
      {blocked_row(), {b(QUIT, "Quit Orvane"), Stretch{}, b(INSTALLER, "Download installer", true)}},
  };
  for (const auto& [got, want] : rows) EXPECT_EQ(got, want);
}

TEST(UpdatePanelTexts, TheStoreScreensInTableOrder) {
  const struct {
    const char* key;
    const char16_t* heading;
    QString sub;
    const char16_t* status;
    ButtonRow buttons;
    bool critical;
  } want[] = {
      {"optional", u"Update available", OFFER_LINE, u"The Microsoft Store installs it; Orvane opens again after.",
       {Stretch{}, b(LATER, "Later"), b(UPDATE_NOW, "Update now", true)}, false},
      {"required", u"Update required", CRITICAL_MESSAGE,
       u"Press Update now: the Microsoft Store installs it and Orvane opens again.",
       {b(QUIT, "Quit Orvane"), Stretch{}, b(UPDATE_NOW, "Update now", true)}, true},
      {"critical", u"Updating Orvane", CRITICAL_MESSAGE, u"Connecting\u2026", {}, true},
      {"critical_failed", u"The update didn\u2019t install", CRITICAL_MESSAGE,
       u"The Microsoft Store couldn\u2019t install the update.",
       {b(QUIT, "Quit Orvane"), Stretch{}, b(RETRY, "Try again", true)}, true},
      {"ready", u"Update ready", QStringLiteral("A new version of Orvane is downloaded."),
       u"Restart now to use it, or it installs by itself when you close the window or quit.",
       {Stretch{}, b(LATER, "Later"), b(RESTART, "Restart now", true)}, false},
      {"installing", u"Updating Orvane", QStringLiteral("The Microsoft Store is installing the update."),
       u"Orvane opens again when it\u2019s done.", {}, true},
      {"installed", u"Update installed", QStringLiteral("The update is installed."),
       u"Orvane will use it the next time it opens.", {Stretch{}, b(OK, "OK", true)}, false},
      {"failed", u"The update didn\u2019t install", QString::fromUtf16(u"The update couldn\u2019t be installed."),
       u"The Microsoft Store\u2019s Downloads page opens so you can try there.", {Stretch{}, b(OK, "OK", true)}, false},
  };
  // An assertion that ends the test, because the loop reads `want` at the same index and would run
  // past its end if the table had grown.
  ASSERT_EQ(STORE_SCREENS.size(), std::size(want));
  for (std::size_t i = 0; i < STORE_SCREENS.size(); ++i) {
    // Bound by reference, so `screen` is the table's own entry and its address can be compared
    // below.
    const auto& [key, screen] = STORE_SCREENS[i];
    EXPECT_EQ(key, QLatin1String(want[i].key));
    EXPECT_EQ(screen.heading, QString::fromUtf16(want[i].heading)) << want[i].key;
    EXPECT_EQ(screen.sub, want[i].sub) << want[i].key;
    EXPECT_EQ(screen.status, QString::fromUtf16(want[i].status)) << want[i].key;
    EXPECT_EQ(screen.buttons, want[i].buttons) << want[i].key;
    EXPECT_EQ(screen.critical, want[i].critical) << want[i].key;
    // Comparing addresses shows that the lookup returns the entry in the table and not a copy with
    // equal content.
    EXPECT_EQ(&store_entry(key), &screen);
    // This is narrower than the `critical` field: "installing" has that field set, yet
    // `is_store_critical` must be false for it.
    EXPECT_EQ(is_store_critical(key), key == "required" || key == "critical" || key == "critical_failed") << want[i].key;
  }
  EXPECT_EQ((QStringList{STORE_CRITICAL.begin(), STORE_CRITICAL.end()}),
            (QStringList{"required", "critical", "critical_failed"}));
}

TEST(UpdatePanelTexts, AnUnknownStoreScreenThrows) {
  // Keys are matched with their case, so "Optional" does not find "optional". An unknown or empty
  // key throws and gets no default screen.
  EXPECT_THROW(store_entry(QStringLiteral("Optional")), std::out_of_range);
  EXPECT_THROW(store_entry(QString()), std::out_of_range);
}

// One heading is removed when the first line with text starts with a single # and a space, so "#
// One", "# Two", "body" keeps "# Two". "## Notes" and "#Orvane" stay. Windows line ends and the
// Unicode line and paragraph separators become \n, outer blank space is trimmed, and if nothing is
// left the fallback is used.
TEST(UpdatePanelTexts, NotesBody) {
  const std::pair<QString, QString> cases[] = {
      {QString(), NOTES_FALLBACK},
      {QStringLiteral(" \n\t "), NOTES_FALLBACK},
      {QStringLiteral("# Orvane 1.8.0"), NOTES_FALLBACK},
      {QStringLiteral("# Orvane 1.8.0\n\n- Faster sync\n"), QStringLiteral("- Faster sync")},
      {QStringLiteral("\n\n  # Orvane 1.8.0\n- One"), QStringLiteral("- One")},
      {QStringLiteral("## Notes\n- One"), QStringLiteral("## Notes\n- One")},
      {QStringLiteral("#Orvane\r\n- One"), QStringLiteral("#Orvane\n- One")},
      {QStringLiteral("# One\n# Two\nbody"), QStringLiteral("# Two\nbody")},
      {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
      {QString::fromUtf16(u"# T\u2028x\u2029y"), QStringLiteral("x\ny")},
  };
  for (const auto& [notes, want] : cases) EXPECT_EQ(notes_body(notes), want) << notes.toStdString();
}

TEST(UpdatePanelTexts, HostFor) {
  QMainWindow window;
  auto* central = new QWidget;
  // The window takes ownership of the central widget, and `inner` belongs to that in turn, so both
  // go with the window.
  window.setCentralWidget(central);
  auto* inner = new QWidget(central);
  // The search climbs from any depth to the main window and answers with its central widget;
  // asking with the window itself gives the same.
  EXPECT_EQ(host_for(inner), central);
  EXPECT_EQ(host_for(central), central);
  EXPECT_EQ(host_for(&window), central);

  QWidget plain;
  EXPECT_EQ(host_for(&plain), &plain);
  QDialog dialog;
  auto* in_dialog = new QWidget(&dialog);
  // A dialog is not a main window, so the widget that was passed in comes back, not the dialog
  // around it.
  EXPECT_EQ(host_for(in_dialog), in_dialog);
  QMainWindow bare;
  auto* in_bare = new QWidget(&bare);
  // A main window without a central widget has nothing to cover, so the answer falls back to the
  // given widget and is not null.
  EXPECT_EQ(host_for(in_bare), in_bare);
}

}  // namespace
