// The notifier layer: the macOS command line, markup escaping, the fallback chain, and what
// happens here without a tray or a session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "platform/notifier.h"
#include "platform/notifier_osascript.h"
#include "tests/support/app_test_support.h"

namespace {

using platform::Notice;

// A quote gains a backslash and a backslash is doubled. In the control character row the input
// holds a real newline, return and tab, while the raw literal expects a backslash and a letter for
// each. The notice's title becomes the notification text, since the title slot is taken by
// "Orvane".
TEST(OsascriptCommand, QuotesEachTextSoItCannotChangeTheScript) {
  struct Case {
    QString title, subtitle, script;
  };
  const std::vector<Case> cases = {
      {"Pay rent", "Due in 1 hour",
       R"(display notification "Pay rent" with title "Orvane" subtitle "Due in 1 hour" sound name "Glass")"},
      {R"(Say "hi" \ "bye")", "Due today",
       R"(display notification "Say \"hi\" \\ \"bye\"" with title "Orvane" subtitle "Due today" sound name "Glass")"},
      {"a\nb\rc\td", "Due today",
       R"(display notification "a\nb\rc\td" with title "Orvane" subtitle "Due today" sound name "Glass")"},
      // An attempt to end the string and run a command of its own stays inside the string.
      {R"(x" & (do shell script "rm -rf ~") & ")", "Due today",
       R"(display notification "x\" & (do shell script \"rm -rf ~\") & \"" with title "Orvane" subtitle "Due today" sound name "Glass")"},
      // Letters beyond ASCII go in as they are: the script reads no \u escapes.
      {QString::fromUtf8("Caf\u00e9 \U0001F600"), QString::fromUtf8("Project work \u00b7 Due in 6 hours"),
       QString::fromUtf8("display notification \"Caf\u00e9 \U0001F600\" with title \"Orvane\" subtitle "
                         "\"Project work \u00b7 Due in 6 hours\" sound name \"Glass\"")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::osascript_script({c.title, c.subtitle}), c.script) << c.title.toStdString();
}

TEST(OsascriptCommand, StartsTheFoundProgramWithDashEAndTheScript) {
  QStringList started;
  QString program;
  bool found = true, starts = true;
  // The two functions stand for the program search and the launch. They read found and starts by
  // reference, so flipping those later changes what the same notifier meets.
  platform::OsascriptNotifier notifier([&](const QString& name) { return found ? "/usr/bin/" + name : QString(); },
                                       [&](const QString& p, const QStringList& args) {
                                         program = p;
                                         started = args;
                                         return starts;
                                       });
  const Notice notice{"Pay rent", "Due today"};
  EXPECT_TRUE(notifier.notify(notice));
  EXPECT_EQ(program, "/usr/bin/osascript");
  // The script travels as a single argument after -e, however many spaces and quotes it holds.
  EXPECT_EQ(started, (QStringList{"-e", platform::osascript_script(notice)}));

  // The program is found but does not start: the launcher's answer becomes the notifier's.
  starts = false;
  EXPECT_FALSE(notifier.notify(notice));
  found = false;
  // Emptied so that the last check proves the launcher was not called at all once the search came
  // back empty.
  started.clear();
  EXPECT_FALSE(notifier.notify(notice));
  EXPECT_TRUE(started.isEmpty());
}

// The real launcher against a stand-in program that writes out the arguments it got: each
// reaches it whole, with nothing a shell would have read in it.
TEST(OsascriptCommand, TheLauncherPassesArgumentsWithoutAShell) {
  app_testing::TempDir dir;
  const auto program = dir.file("osascript");
  const auto out = dir.file("args.txt");
  {
    // The inner block closes the stream before the launch. The script must be fully written by
    // then, and Linux refuses to execute a file that is still open for writing.
    std::ofstream script(program);
    // The output is written to a .part file and then renamed, so args.txt appears only when
    // complete. The wait below tests just for existence and would otherwise read half a file.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"" << out.string() << ".part\"\n"
           << "mv \"" << out.string() << ".part\" \"" << out.string() << "\"\n";
  }
  // A file made by ofstream has no execute permission, and the launch would fail without it.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // If a shell read this text, $(touch pwned) would leave a file in the current folder, which is
  // what the check for "pwned" looks for.
  const QStringList args = {"-e", R"(display notification "$(touch pwned); `id` | * ;")"};
  ASSERT_TRUE(platform::launch_detached(QString::fromStdString(program.string()), args));
  // The program runs detached, so nothing reports its end and its output file has to be polled
  // for.
  QDeadlineTimer deadline(10000);
  while (!std::filesystem::exists(out) && !deadline.hasExpired()) QTest::qWait(20);
  QFile file(QString::fromStdString(out.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The script prints a "--" line after every argument, the last included, hence the separator
  // added once more after the join.
  EXPECT_EQ(QString::fromUtf8(file.readAll()), args.join("\n--\n") + "\n--\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
  EXPECT_FALSE(platform::launch_detached(QString::fromStdString(dir.file("missing").string()), args));
}

// Quotes stay as they are, since the text goes between tags and not into an attribute. An entity
// in the input is escaped again, "&amp;" to "&amp;amp;", so the reader sees what was typed; text
// must therefore be escaped exactly once.
TEST(NoticeMarkup, EscapesWhatAMarkupReaderWouldRead) {
  EXPECT_EQ(platform::escape_markup("<b>Tom & Jerry</b> > \"x\""), "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &gt; \"x\"");
  EXPECT_EQ(platform::escape_markup("&amp;"), "&amp;amp;");
  EXPECT_EQ(platform::escape_markup(QString::fromUtf8("Caf\u00e9")), QString::fromUtf8("Caf\u00e9"));
}

TEST(NoticeFallback, TheSecondFormTakesOverOnlyWhenTheFirstCannotPost) {
  for (const bool first_posts : {true, false}) {
    auto first = std::make_unique<platform::RecordingNotifier>(first_posts);
    // The second form always refuses, so the chain's answer equals first_posts in both rounds:
    // true from the first, or false from the second.
    auto second = std::make_unique<platform::RecordingNotifier>(false);
    // The plain pointers are taken before the moves empty the unique_ptrs. They stay valid as long
    // as chain, which then owns both notifiers.
    auto *a = first.get(), *b = second.get();
    platform::FallbackNotifier chain(std::move(first), std::move(second));
    const Notice notice{"Pay rent", "Due today"};
    EXPECT_EQ(chain.notify(notice), first_posts);
    // The first form is asked in either case; the second must see the notice only after a refusal.
    EXPECT_EQ(a->notices, std::vector<Notice>{notice});
    EXPECT_EQ(b->notices.size(), first_posts ? 0u : 1u);
  }
}

TEST(NoticeFallback, WithoutATrayNothingIsMadeOrPosted) {
  // The offscreen platform has no system tray.
  QObject owner;
  platform::TrayNotifier tray(&owner);
  EXPECT_FALSE(tray.notify({"Pay rent", "Due today"}));
  // A refused notice must not leave an icon behind either.
  EXPECT_FALSE(tray.has_icon());
}

}  // namespace
