// The release notes: file names, a note's derived fields, listing a folder, counting changes,
// the due rule and the releases to show, and the notes that ship with the program.
#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>

#include "tests/support/app_test_support.h"
#include "updates/release_notes.h"

namespace {

namespace fs = std::filesystem;
using release_notes::ReleaseNote;

// Binary mode writes the bytes as given, so tests can feed the reader CR line ends and broken
// UTF-8 without the stream altering them. An existing file of the same name is replaced.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A folder holding one short note per version given.
struct NotesFolder {
  // Version "1.7.5" becomes the file v1.7.5.md with the heading "# Orvane 1.7.5" and one bullet
  // under New. `dir` is initialised before this body runs, although it is declared below.
  explicit NotesFolder(std::initializer_list<std::string> versions) {
    for (const auto& v : versions) write(dir.file("v" + v + ".md"), "# Orvane " + v + "\n\n## New\n- " + v + "\n");
  }
  app_testing::TempDir dir;
  fs::path path() const { return dir.path(); }
};

// Keeps the order of `notes`, so one comparison checks both which notes were chosen and how they
// were sorted.
std::vector<std::string> versions(const std::vector<ReleaseNote>& notes) {
  std::vector<std::string> out;
  for (const auto& n : notes) out.push_back(n.version);
  return out;
}

using Strings = std::vector<std::string>;

TEST(ReleaseNotes, OnlyWholeNotesFileNamesMatch) {
  // A null version marks a name that must be refused. The name is case-sensitive and needs three
  // number parts. A suffix may hold digits after its first letter, as in Win11Arm, but "-2" and a
  // bare "-" are refused. The entry ending in a line feed guards against a pattern whose "$" also
  // matches before a final newline.
  const std::pair<const char*, const char*> cases[] = {
      {"v1.7.6.md", "1.7.6"},
      {"v1.4.1-android.md", "1.4.1-android"},
      {"v1.4.1-Win11Arm.md", "1.4.1-Win11Arm"},
      {"V1.7.6.md", nullptr},
      {"v1.7.6.MD", nullptr},
      {"v1.7.md", nullptr},
      {"v1.7.6.1.md", nullptr},
      {"v1.7.6-2.md", nullptr},
      {"v1.7.6-.md", nullptr},
      {"notes.md", nullptr},
      {"v1.7.6.md\n", nullptr},
      {"v\u0661.\u0667.\u0666.md", nullptr},  // Arabic-Indic digits are no version digits
  };
  for (const auto& [name, version] : cases) {
    const auto got = release_notes::version_of_file_name(QString::fromUtf8(name));
    if (version) {
      EXPECT_EQ(got, std::string(version)) << name;
    } else {
      EXPECT_EQ(got, std::nullopt) << name;
    }
  }
}

// The platform is the suffix in lower case, or "desktop" without one. Its label capitalises
// letters that follow a digit too, so win11arm reads Win11Arm. `number` drops the suffix, and
// `core` keeps the first two parts as text: 1.10.3 gives 1.10, which must not shrink to 1.1.
TEST(ReleaseNotes, PropertiesComeFromTheVersionAndText) {
  struct Case {
    std::string version;
    std::string platform;
    QString label;
    std::string number, core;
  } cases[] = {
      {"1.4.1", "desktop", "Desktop", "1.4.1", "1.4"},
      {"1.4.1-Android", "android", "Android", "1.4.1", "1.4"},
      {"1.4.1-macos", "macos", "Macos", "1.4.1", "1.4"},
      {"1.4.1-ios", "ios", "Ios", "1.4.1", "1.4"},
      {"1.4.1-win11arm", "win11arm", "Win11Arm", "1.4.1", "1.4"},
      {"1.10.3", "desktop", "Desktop", "1.10.3", "1.10"},
  };
  for (const auto& c : cases) {
    const ReleaseNote note{c.version, "x"};
    EXPECT_EQ(note.platform(), c.platform) << c.version;
    EXPECT_EQ(note.platform_label(), c.label) << c.version;
    EXPECT_EQ(note.number(), c.number) << c.version;
    EXPECT_EQ(note.core(), c.core) << c.version;
  }
  // The body loses a leading "# " title and the white space around the rest. "## New" stays
  // because it is a section, and "#x title" stays because no space follows the "#". U+2028 ends
  // the title line just as a line feed does.
  const std::pair<QString, QString> bodies[] = {
      {"# Orvane 1.7.6\n", ""},
      {"\n\n# Orvane 1.7.6\n\n## New\n- A\n\n", "## New\n- A"},
      {"  Just words\n- A  \n", "Just words\n- A"},
      {"## New\n- A", "## New\n- A"},
      {"#x title\nmore", "#x title\nmore"},
      {"# Orvane 1.7.6\u2028body", "body"},
  };
  for (const auto& [text, body] : bodies) EXPECT_EQ((ReleaseNote{"1.7.6", text}.body()), body) << text.toStdString();
  EXPECT_EQ((ReleaseNote{"1.7.6", "a"}), (ReleaseNote{"1.7.6", "a"}));
  // The text is the same here, so the platform suffix alone must make two notes differ.
  EXPECT_NE((ReleaseNote{"1.7.6", "a"}), (ReleaseNote{"1.7.6-macos", "a"}));
}

TEST(ReleaseNotes, ListingOrdersByVersionAndLeavesNewerDesktopNotesOut) {
  NotesFolder f{"1.5.0", "1.4.2-android", "1.4.1", "1.4.0", "1.3.5"};
  // Cores run from newest to oldest, and within core 1.4 the desktop notes precede the Android
  // one. That is why 1.4.2-android follows 1.4.0 yet still comes before 1.3.5. Desktop 1.5.0 is
  // newer than the running 1.4.2 and is left out.
  EXPECT_EQ(versions(release_notes::all_notes(f.path(), "1.4.2")), (Strings{"1.4.1", "1.4.0", "1.4.2-android", "1.3.5"}));
  EXPECT_EQ(versions(release_notes::desktop_notes(f.path(), "1.4.2")), (Strings{"1.4.1", "1.4.0", "1.3.5"}));
  // The limit includes the running version itself.
  EXPECT_EQ(versions(release_notes::desktop_notes(f.path(), "1.4.1")), (Strings{"1.4.1", "1.4.0", "1.3.5"}));
  EXPECT_TRUE(release_notes::desktop_notes(f.path(), "1.0.0").empty());

  // The macOS note counts as a desktop note, the Android ones do not. The limit of the running
  // version applies to desktop notes, so 1.8.0-android is still listed while 1.7.6 runs.
  NotesFolder g{"1.7.6", "1.7.6-macos", "1.7.6-android", "1.8.0-android", "1.7.5", "1.9.0", "1.10.1"};
  const Strings desktop = versions(release_notes::desktop_notes(g.path(), "1.7.6"));
  ASSERT_EQ(desktop.size(), 3u);
  // Both notes have the number 1.7.6, and their order between themselves is left open.
  EXPECT_TRUE((desktop[0] == "1.7.6" && desktop[1] == "1.7.6-macos") || (desktop[0] == "1.7.6-macos" && desktop[1] == "1.7.6"));
  EXPECT_EQ(desktop[2], "1.7.5");
  EXPECT_EQ(release_notes::note_for("1.7.6", g.path())->version, "1.7.6");
  EXPECT_EQ(release_notes::note_for("1.7.6-macos", g.path())->version, "1.7.6-macos");
  // The file exists, but an Android note is not offered as the note for a version.
  EXPECT_EQ(release_notes::note_for("1.7.6-android", g.path()), std::nullopt);
  EXPECT_EQ(release_notes::all_notes(g.path(), "1.7.6").front().version, "1.8.0-android");
  // 1.10 is a newer core than 1.9, not an older one.
  EXPECT_EQ(versions(release_notes::desktop_notes(g.path(), "1.10.1")).front(), "1.10.1");
  const Strings all = versions(release_notes::all_notes(g.path(), "1.10.1"));
  EXPECT_EQ(Strings(all.begin(), all.begin() + 3), (Strings{"1.10.1", "1.9.0", "1.8.0-android"}));
}

TEST(ReleaseNotes, UnreadableBlankAndMisnamedEntriesAreSkipped) {
  NotesFolder f{"1.7.5"};
  fs::create_directory(f.dir.file("v1.7.6.md"));  // a folder named like a note
  write(f.dir.file("v1.7.4.md"), " \n\t\n");
  // The bytes 0xff and 0xfe cannot occur in UTF-8, so the whole note is dropped despite its good
  // first line.
  write(f.dir.file("v1.7.3.md"), "# Orvane 1.7.3\n\xff\xfe broken");
  // Mixes CRLF with a lone CR, and both must come out as a single LF.
  write(f.dir.file("v1.7.2.md"), "# Orvane 1.7.2\r\n\r\n## Fixed\r- A\r\n");
  write(f.dir.file("notes.md"), "# Notes\n- A\n");
  const auto notes = release_notes::desktop_notes(f.path(), "1.7.6");
  EXPECT_EQ(versions(notes), (Strings{"1.7.5", "1.7.2"}));
  EXPECT_EQ(notes[1].text, QStringLiteral("# Orvane 1.7.2\n\n## Fixed\n- A\n"));  // line ends read as LF
  EXPECT_TRUE(release_notes::desktop_notes(f.dir.file("missing"), "1.7.6").empty());
  EXPECT_TRUE(release_notes::all_notes(f.dir.file("missing"), "1.7.6").empty());
  EXPECT_EQ(release_notes::note_for("1.7.5", f.dir.file("missing")), std::nullopt);
}

TEST(ReleaseNotes, TheNotesFolderCanBeSetAndUnset) {
  NotesFolder f{"1.7.6"};
  // The argument has three meanings: a path sets the folder, an empty std::optional<fs::path> says
  // there is none, and a plain std::nullopt removes the override. The explicit types keep the last
  // two apart.
  release_notes::_override_notes_dir(std::optional<fs::path>(f.path()));
  EXPECT_EQ(release_notes::notes_dir(), f.path());
  EXPECT_EQ(versions(release_notes::desktop_notes()), (Strings{"1.7.6"}));
  release_notes::_override_notes_dir(std::optional<fs::path>());
  EXPECT_TRUE(release_notes::desktop_notes().empty());
  // The override outlasts the call, so it is removed here for later tests that read the default
  // folder.
  release_notes::_override_notes_dir(std::nullopt);
  ASSERT_TRUE(release_notes::notes_dir().has_value());
}

TEST(ReleaseNotes, ChangeCountsFollowTheKindHeadings) {
  struct Case {
    const char* text;
    // In the order New, Improved, Fixed.
    std::array<int, 3> counts;
  } cases[] = {
      {"", {0, 0, 0}},
      {"- early\n## New\n- a\n", {1, 0, 0}},
      {"## Fixed\n- a\n- b\n### Deeper\n- c\n", {0, 0, 2}},
      {"## Fixed\n- a\n\nA paragraph.\n- b\n", {0, 0, 2}},
      {"## New\n  - nested\n-glued\n- \n-\t\n+ plus\n* star\n", {2, 0, 0}},
      {"## Fixed\n* * *\n", {0, 0, 1}},
      {"## new\n- a\n## NEW\n- b\n", {2, 0, 0}},
      {"## New\n- a\n## Two words\n- b\n##New\n- c\n", {1, 0, 0}},
      {"## New\n- a\n## Notes\n- b\n## Fixed\n- c\n", {1, 0, 1}},
      {"## New\n- a\n   ## Improved\n- b\n  # indented\n- c\n", {1, 2, 0}},
      {"## Improved\n```\n- in code\n```\n", {0, 1, 0}},
      {"## Fixed\n- a\n## Fixed\n- b\n", {0, 0, 2}},
      {"## New \n- a\r\n- b\r- c\u2028- d", {4, 0, 0}},
  };
  // Bullets count towards the latest "##" heading, whatever its letter case, and a repeated
  // heading adds to its earlier count. Paragraphs, "###" headings and code fences do not end a
  // section. An unknown heading such as "## Notes" does, so its bullets are dropped until a known
  // one follows.
  for (const auto& c : cases) EXPECT_EQ(release_notes::change_counts(QString::fromUtf8(c.text)).counts, c.counts) << c.text;
  // Unicode white space between "##" and the word still makes a heading.
  EXPECT_EQ(release_notes::change_counts(QStringLiteral("##\u00A0New\n-\u00A0a\n")).counts, (std::array<int, 3>{1, 0, 0}));
  const std::vector<ReleaseNote> notes = {{"1.7.6", "# Orvane 1.7.6\n## New\n- a\n## Fixed\n- b"}, {"1.7.5", "## New\n- c\n## Improved\n- d"}};
  // The notes count {1, 0, 1} and {1, 1, 0}, which add up to {2, 1, 1}.
  EXPECT_EQ(release_notes::summed_counts(notes).counts, (std::array<int, 3>{2, 1, 1}));
  EXPECT_EQ(release_notes::summed_counts({}).counts, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(release_notes::summed_counts(notes).of("Improved"), 1);
  EXPECT_THROW(release_notes::summed_counts(notes).of("Notes"), std::out_of_range);
}

TEST(ReleaseNotes, WhatsNewIsDueWhenTheRunningVersionIsNewer) {
  using Opt = std::optional<std::string>;
  // `fresh` decides when `seen` is absent or empty: fresh gives no card, not fresh gives one. With
  // a seen version the comparison decides, so 1.7.5 is due even when fresh. Unreadable text such
  // as "abc" counts as older, and a platform suffix does not make a version newer.
  struct Case {
    Opt seen;
    bool fresh;
    const char* version;
    bool due;
  } cases[] = {
      {"1.7.6", false, "1.7.6", false}, {"1.7.7", false, "1.7.6", false},     {"1.7.5", true, "1.7.6", true},
      {"1.7.6", false, "1.7.6-macos", false}, {"abc", false, "1.7.6", true},  {std::nullopt, true, "1.7.6", false},
      {std::nullopt, false, "1.7.6", true},   {"", true, "1.7.6", false},     {"", false, "1.7.6", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(release_notes::card_due(c.seen, c.fresh, c.version), c.due) << c.seen.value_or("<none>") << " " << c.version;
}

TEST(ReleaseNotes, NotesSinceAreTheDesktopReleasesAfterTheSeenOne) {
  NotesFolder f{"1.6.2", "1.6.3", "1.6.4-android", "1.7.0", "1.7.1"};
  using Opt = std::optional<std::string>;
  // The seen version is excluded and the running 1.7.0 included, so from 1.6.2 on that leaves
  // 1.7.0 and 1.6.3, without the Android note and the newer 1.7.1. With nothing seen, the running
  // version's own note is the answer. Unreadable text brings back the desktop notes up to the
  // running version.
  const std::pair<Opt, Strings> cases[] = {
      {"1.6.2", {"1.7.0", "1.6.3"}},
      {"1.7.0", {}},
      {"1.8.0", {}},
      {std::nullopt, {"1.7.0"}},
      {"", {"1.7.0"}},
      {"abc", {"1.7.0", "1.6.3", "1.6.2"}},
  };
  for (const auto& [seen, expected] : cases)
    EXPECT_EQ(versions(release_notes::notes_since(seen, "1.7.0", f.path())), expected) << seen.value_or("<none>");
  // No note exists for 1.6.9, and the older ones are not used in its place.
  EXPECT_TRUE(release_notes::notes_since(std::nullopt, "1.6.9", f.path()).empty());
}

TEST(ReleaseNotes, TheShippedNotesReadAsTheRunningVersionsNote) {
  const auto note = release_notes::note_for(identity::VERSION);
  ASSERT_TRUE(note.has_value());
  // data() passes a bare pointer, so VERSION has to end in a NUL.
  EXPECT_TRUE(note->text.startsWith(QStringLiteral("# Orvane ") + QString::fromUtf8(identity::VERSION.data())));
  const auto counts = release_notes::change_counts(note->text).counts;
  // The note for the running version must have at least one bullet under each of New, Improved and
  // Fixed, or this test fails.
  for (int n : counts) EXPECT_GT(n, 0);
  EXPECT_FALSE(note->body().startsWith(QStringLiteral("# ")));
}

TEST(ReleaseNotes, TextsNameTheVersionsAndTheSpan) {
  const std::vector<ReleaseNote> three = {{"1.7.0", "a"}, {"1.6.4", "b"}, {"1.6.3-macos", "c"}};
  EXPECT_EQ(release_notes::arrival_title(three), QStringLiteral("Orvane 1.7.0 is here"));
  // With no notes the title falls back to the running version.
  EXPECT_EQ(release_notes::arrival_title({}), QStringLiteral("Orvane ") + QString::fromUtf8(identity::VERSION.data()) + " is here");
  EXPECT_EQ(release_notes::since_line(three, "1.6.2"), QStringLiteral("Everything since 1.6.2: 3 updates"));
  // Without a seen version the line names the oldest note listed, here 1.6.3-macos with its suffix
  // dropped.
  EXPECT_EQ(release_notes::since_line(three, ""), QStringLiteral("Everything since 1.6.3: 3 updates"));
  // A single note needs no span, so the line is empty.
  EXPECT_EQ(release_notes::since_line({three[0]}, "1.6.2"), QString());
  EXPECT_EQ(release_notes::notes_markdown({{"1.7.0", "# Orvane 1.7.0\n\nBody"}}), QStringLiteral("Body"));
  EXPECT_EQ(release_notes::notes_markdown({{"1.7.0", "# Orvane 1.7.0\n\nBody"}}, true), QStringLiteral("# Orvane 1.7.0\n\nBody"));
  // Several notes each get a title built from the bare number, whether or not their text had one,
  // so 1.7.0-macos is headed 1.7.0. A single note goes without unless the second argument asks for
  // it.
  EXPECT_EQ(release_notes::notes_markdown({{"1.7.0-macos", "x"}, {"1.6.4", "# Orvane 1.6.4\ny"}}),
            QStringLiteral("# Orvane 1.7.0\n\nx\n\n# Orvane 1.6.4\n\ny"));
  EXPECT_EQ(release_notes::notes_markdown({}), QString());
}

}  // namespace
