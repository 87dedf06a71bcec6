// The window's backups, readable lists and settings files, with its dialogs and messages
// scripted: names completed (and asked about), failures shown (a full volume, a pipe, a value
// the import would refuse, before anything is asked), a backup imported as one undo step and
// reported as stored, a settings file applied at once.
#include <sys/stat.h>
#include <unistd.h>

#include <scratch_disk.h>
#include <waiting_pipe.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include <deque>
#include <fstream>
#include <iostream>

#include "dialogs/settings_dialog_base.h"
#include "look/theme.h"
#include "shell/backup.h"
#include "tests/windows/window_test_support.h"
#include "views/tasks/task_card_text.h"
#include "windows/window_prompts.h"

namespace {

namespace fs = std::filesystem;
using main_window::MainWindow;
using window_testing::WindowFixture;
using app_testing::read_file;
using app_testing::write_file;

// One entry for each dialog call, in call order, so a test can check both what was shown and in
// what sequence. For "save" the text is the proposed path, for "open" the start folder and for
// "choose" the question's own text.
struct Shown {
  std::string kind;  // "information", "warning", "confirm", "choose", "save", "open"
  std::string title;
  std::string text;
  // Kept only to compare addresses: the tests check that a dialog hangs on the sheet that asked,
  // or else on the window.
  QWidget* parent;
};

// Answers each dialog from its queue and records what was shown.
class ScriptedPrompts : public main_window::Prompts {
 public:
  // Records the proposed path before answering, so even a cancelled sheet leaves its entry. An
  // empty QString in the queue stands for Cancel. The last argument is left unnamed and is not
  // checked.
  QString save_file(QWidget* parent, const QString& title, const QString& proposed, const QString&) override {
    shown.push_back({"save", title.toStdString(), proposed.toStdString(), parent});
    return take(paths);
  }
  QString open_file(QWidget* parent, const QString& title, const QString& folder, const QString&) override {
    shown.push_back({"open", title.toStdString(), folder.toStdString(), parent});
    return take(paths);
  }
  void information(QWidget* parent, const QString& title, const QString& text) override {
    shown.push_back({"information", title.toStdString(), text.toStdString(), parent});
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    shown.push_back({"warning", title.toStdString(), text.toStdString(), parent});
  }
  bool confirm(QWidget* parent, const QString& title, const QString& text) override {
    shown.push_back({"confirm", title.toStdString(), text.toStdString(), parent});
    return take(confirms);
  }
  // The answer is the index of the picked button: the tests below script 0 for Replace, 1 for
  // Merge and 2 for Cancel.
  int choose(QWidget* parent, const main_window::Question& question) override {
    shown.push_back({"choose", question.title.toStdString(), question.text.toStdString(), parent});
    return take(choices);
  }

  // Needs at least one recorded dialog, since back() on an empty vector is undefined. Call it
  // after a step that must have shown something.
  const Shown& last() const { return shown.back(); }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& s : shown) out.push_back(s.kind);
    return out;
  }

  // Shared by the save and open sheets, so entries must be queued in the order the sheets will
  // appear, whichever kind they are.
  std::deque<QString> paths;
  std::deque<bool> confirms;
  std::deque<int> choices;
  std::vector<Shown> shown;

 private:
  // Takes the next answer from the front of the queue. Answers are used up, so a test that repeats
  // an action has to script its answer again.
  template <class T>
  static T take(std::deque<T>& queue) {
    // A dialog nobody scripted fails the test but does not stop it. The default answers are an
    // empty path (Cancel), false (No) and 0, which for choose means Replace; the confirmation that
    // follows then gets No unless the test scripted a Yes.
    if (queue.empty()) {
      ADD_FAILURE() << "an unscripted dialog";
      return T{};
    }
    T out = queue.front();
    queue.pop_front();
    return out;
  }
};

// Fixture for a real window whose dialogs are scripted. Each test calls open_scripted() first,
// because prompts is null until then.
class Transfer : public window_testing::LookRestoringFixture {
 public:
  MainWindow& open_scripted() {
    open();
    auto own = std::make_unique<ScriptedPrompts>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The
    // window owns the prompts from then on, so this pointer is good only while the window keeps
    // them.
    prompts = own.get();
    window->set_prompts(std::move(own));
    return *window;
  }
  // A path inside the test's own folder, as the QString a file sheet would return. Nothing has to
  // exist there.
  QString at(const std::string& name) { return QString::fromStdString(dir.file(name).string()); }

  ScriptedPrompts* prompts = nullptr;
};

// ---- Exports ----

TEST_F(Transfer, ExportsCompleteTheNameAndSayWhereTheyWrote) {
  open_scripted();
  struct Row {
    bool readable;
    const char* typed;
    const char* written;
  };
  // The ending is matched exactly and by case. A backup keeps any name ending in ".json" and
  // otherwise gets the whole ".orvane.json" added, so "Backup.JSON" becomes
  // "Backup.JSON.orvane.json". A readable list keeps only ".md", so "list.markdown" gains a second
  // ending.
  const std::vector<Row> rows = {
      {false, "backup", "backup.orvane.json"},        {false, "my.json", "my.json"},
      {false, "notes.txt", "notes.txt.orvane.json"},  {false, "Backup.JSON", "Backup.JSON.orvane.json"},
      {true, "list", "list.md"},                      {true, "list.markdown", "list.markdown.md"},
      {true, "list.MD", "list.MD.md"},
  };
  // Every row ends in a different written name, so no overwrite question is scripted; one that
  // appeared would fail through the empty queue.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    prompts->paths = {at(row.typed)};
    if (row.readable) window->export_readable();
    else window->export_backup();
    const std::string text = read_file(dir.file(row.written));
    // The heading tells the two formats apart: a readable list must start with it and a JSON
    // backup must not, so one comparison covers both kinds of row.
    EXPECT_EQ(text.starts_with("# Orvane backup"), row.readable);
    EXPECT_EQ(prompts->last().title, "Exported");
    EXPECT_EQ(prompts->last().parent, window.get());
    const std::string where = at(row.written).toStdString();
    EXPECT_EQ(prompts->last().text,
              row.readable ? "Readable list saved.\n\n" + where
                           : "Full backup saved.\n\n" + where +
                                 "\n\nUse Settings \u2192 General \u2192 Import backup on another computer (or after "
                                 "reinstalling) to restore everything.");
  }
  // Cancelled: nothing written, nothing shown.
  const std::size_t shown = prompts->shown.size();
  // The one extra entry counted below is the save sheet itself. A message after the cancel would
  // make it two.
  prompts->paths = {QString()};
  window->export_backup();
  EXPECT_EQ(prompts->shown.size(), shown + 1);
}

// The four file sheets in a home of the test's own start in the desktop's documents folder
// where it exists, else in the home folder; a save proposes its file's name there.
TEST_F(Transfer, FileSheetsStartInTheDocumentsFolderElseTheHome) {
  open_scripted();
  struct Row {
    const char* what;
    std::vector<const char*> folders;  // made in the home
    const char* user_dirs;             // the desktop's user-dirs.dirs, if any
    const char* start;                 // under the home
  };
  // The last row is the telling one: a Documents folder does exist, but the desktop names a folder
  // that doesn't, so the start is the home folder and not Documents.
  const Row rows[] = {
      {"no Documents folder", {}, nullptr, "."},
      {"a Documents folder", {"Documents"}, nullptr, "Documents"},
      {"the desktop names another", {"Documents", "Papiers"}, "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n", "Papiers"},
      {"the desktop names a missing one", {"Documents"}, "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", "."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    app_testing::TempDir home;
    for (const char* folder : row.folders) fs::create_directory(home.file(folder));
    // Made for every row, so XDG_CONFIG_HOME below names a real folder even where no
    // user-dirs.dirs is written.
    fs::create_directory(home.file(".config"));
    if (row.user_dirs) write_file(home.file(".config") / "user-dirs.dirs", row.user_dirs);
    app_testing::ScopedEnv home_env("HOME", home.path().string());
    app_testing::ScopedEnv config_env("XDG_CONFIG_HOME", home.file(".config").string());
    // Drops the "." of the rows that start in the home and resolves any links in the temporary
    // path, so the plain string comparisons below hold.
    const std::string start = fs::weakly_canonical(home.file(row.start)).string();

    prompts->shown.clear();
    // Four empty answers, one for each call below: each sheet is recorded with its start path and
    // then cancelled, so nothing is written or imported.
    prompts->paths = {QString(), QString(), QString(), QString()};
    window->export_backup();
    window->import_backup_file();
    window->export_settings_file();
    window->import_settings_file();
    // Asserted, not just expected, because the checks below index four entries.
    ASSERT_EQ(prompts->kinds(), (std::vector<std::string>{"save", "open", "save", "open"}));
    EXPECT_EQ(prompts->shown[0].text, start + "/Orvane-backup-2025-03-04.orvane.json");
    EXPECT_EQ(prompts->shown[1].text, start);
    EXPECT_EQ(prompts->shown[2].text, start + "/Orvane settings.json");
    EXPECT_EQ(prompts->shown[3].text, start);
  }
}

// The name typed, "backup", is free; the file in the way is the completed "backup.orvane.json".
// The sheet could not have asked about a name it never saw, so the window has to ask.
TEST_F(Transfer, ACompletedNameThatExistsIsAskedAbout) {
  open_scripted();
  write_file(dir.file("backup.orvane.json"), "kept");
  QWidget sheet;
  prompts->paths = {at("backup")};
  // With No the export ends there: no "Exported", no failure message, and the old bytes stay.
  prompts->confirms = {false};
  window->export_backup(&sheet);
  EXPECT_EQ(prompts->kinds(), (std::vector<std::string>{"save", "confirm"}));
  EXPECT_EQ(prompts->last().parent, &sheet);
  EXPECT_EQ(read_file(dir.file("backup.orvane.json")), "kept");

  // Both answers were used up by the first round, so the path is queued again along with the Yes.
  prompts->paths = {at("backup")};
  prompts->confirms = {true};
  window->export_backup(&sheet);
  EXPECT_NE(read_file(dir.file("backup.orvane.json")), "kept");
  EXPECT_EQ(prompts->last().title, "Exported");
}

TEST_F(Transfer, AFolderThatRefusesTheWriteShowsExportFailedAndKeepsTheOldFile) {
  // Root is not held by permission bits, so the write would succeed and the test would fail for no
  // good reason.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  open_scripted();
  fs::create_directories(dir.file("locked"));
  write_file(dir.file("locked") / "b.json", "old");
  // 0500 lets the folder be listed and entered but refuses new or renamed entries. The old b.json
  // keeps its own write permission, so it is the folder that makes this export fail.
  chmod(dir.file("locked").c_str(), 0500);
  prompts->paths = {QString::fromStdString((dir.file("locked") / "b.json").string())};
  window->export_backup();
  // Given back before the checks, so that the folder can be emptied and removed at the end however
  // they turn out.
  chmod(dir.file("locked").c_str(), 0700);
  EXPECT_EQ(prompts->last().kind, "warning");
  EXPECT_EQ(prompts->last().title, "Export failed");
  EXPECT_EQ(read_file(dir.file("locked") / "b.json"), "old");
}

TEST_F(Transfer, AMissingFolderShowsExportFailed) {
  open_scripted();
  // The folder is never made. The readable list completes this name to "b.json.md", and the search
  // for "nowhere/b.json" below still matches, as it is the start of the full path.
  prompts->paths = {at("nowhere/b.json")};
  window->export_readable();
  EXPECT_EQ(prompts->kinds(), (std::vector<std::string>{"save", "warning"}));
  EXPECT_EQ(prompts->last().title, "Export failed");
  EXPECT_NE(prompts->last().text.find("nowhere/b.json"), std::string::npos);
}


// A volume with no room left: every export says "Export failed" with the system's reason, and the
// file it would have replaced stays as it was.
TEST_F(Transfer, AnExportOntoAFullVolumeSaysWhyAndKeepsTheOldFile) {
  // Mounting a small volume is not possible everywhere; where it fails, the reason is printed and
  // the test is skipped, not failed.
  tests_support::ScratchDisk disk(dir.file("volume"), "size=64k");
  if (!disk.mounted()) {
    std::cout << "the full volume is skipped: " << disk.why() << "\n";
    GTEST_SKIP() << disk.why();
  }
  open_scripted();
  add(first_genre(), "Kept in the library");
  struct Row {
    const char* name;
    std::function<void()> run;
  };
  // The names already carry their endings, so they are written as typed. That is why no confirm is
  // scripted although all three files exist.
  const std::vector<Row> rows = {{"b.orvane.json", [&] { window->export_backup(); }},
                                 {"list.md", [&] { window->export_readable(); }},
                                 {"s.json", [&] { window->export_settings_file(); }}};
  // The old files must be written before the volume is filled, as there would be no room for them
  // afterwards.
  for (const Row& row : rows) write_file(disk.path() / row.name, "old");
  disk.fill();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    prompts->paths = {QString::fromStdString((disk.path() / row.name).string())};
    row.run();
    EXPECT_EQ(prompts->last().kind, "warning");
    EXPECT_EQ(prompts->last().title, "Export failed");
    // The system's own text for ENOSPC, so the message has to pass on the actual reason and not
    // only say that the export failed.
    EXPECT_NE(prompts->last().text.find("No space left on device"), std::string::npos) << prompts->last().text;
    EXPECT_EQ(read_file(disk.path() / row.name), "old");
  }
}

// ---- Backup import ----

class BackupImport : public Transfer {
 public:
  // A backup of the library as it is now, `edit` applied to its JSON.
  QString backup_file(const std::string& name, const std::function<void(corebridge::Json&)>& edit = {}) {
    // Goes through the real exporter and then a parse, so an edit changes one thing in an
    // otherwise valid backup. An empty edit tests false and is not called. A file of the same name
    // is overwritten, which lets table rows share one.
    corebridge::Json data = corebridge::json_loads(backup::export_json_text(*store));
    if (edit) edit(data);
    write_file(dir.file(name), data.dump());
    return at(name);
  }
};

TEST_F(BackupImport, FilesThatCannotBeReadSayWhy) {
  open_scripted();
  const std::string prefix = "Could not read backup.\n\n";
  // Sparse files: the size alone decides, nothing is read.
  {
    std::ofstream(dir.file("huge.json")).close();
    // Growing an empty file sets its length without writing the data. One byte over the limit must
    // be refused for its size.
    fs::resize_file(dir.file("huge.json"), main_window::MAX_BACKUP_BYTES + 1);
    prompts->paths = {at("huge.json")};
    EXPECT_FALSE(window->import_backup_file());
    EXPECT_EQ(prompts->last().text, prefix + "This file is too large to be a Orvane backup.");
    // Exactly the limit is still allowed, so the same file now passes the size check and fails
    // later, its zero bytes being no JSON. The path is queued again because the first import used
    // it up.
    fs::resize_file(dir.file("huge.json"), main_window::MAX_BACKUP_BYTES);
    prompts->paths = {at("huge.json")};
    EXPECT_FALSE(window->import_backup_file());
    EXPECT_EQ(prompts->last().title, "Import failed");
    EXPECT_EQ(prompts->last().text.find("too large"), std::string::npos);  // through the gate
    fs::remove(dir.file("huge.json"));
  }
  struct Row {
    const char* what;
    std::string bytes;
    std::string says;
  };
  // Both are balanced, so depth is their only fault. The 200 go inside a backup object, which
  // makes 201 levels, while the 513 are a whole document; both must end in the same "127 levels"
  // message and not in a parser's own error.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string deeper = std::string(513, '[') + std::string(513, ']');
  // The rows go from unreadable bytes, through a wrong header, to lists of the wrong shape. Each
  // "says" is only a part of the message; the shared prefix is checked separately.
  const std::vector<Row> rows = {
      {"byte-order mark", "\xEF\xBB\xBF{}", "byte-order mark"},
      {"not JSON", "not json", "isn't readable JSON"},
      {"an array", "[1]", "Backup file is not a Orvane JSON object"},
      {"version 2", R"({"format": "velora-backup", "format_version": 2, "lists": []})", "newer (v2)"},
      {"a version past any number", R"({"format": "velora-backup", "format_version": 1e999, "lists": []})",
       "It isn't readable JSON (number overflow"},
      {"a version of null", R"({"format": "velora-backup", "format_version": null, "lists": []})", "NoneType"},
      {"NaN", R"({"format": "velora-backup", "lists": [], "x": NaN})", "isn't readable JSON"},
      {"200 levels", R"({"format": "velora-backup", "lists": [], "x": )" + deep + "}", "nested more than 127 levels"},
      {"513 levels", deeper, "nested more than 127 levels"},
      {"lists an object", R"({"format": "velora-backup", "lists": {"a": 1}})", "Backup is missing lists"},
      {"a list entry not an object", R"({"format": "velora-backup", "lists": [3]})",
       "Its lists aren't in the shape a Orvane backup has."},
      {"tasks an object", R"({"format": "velora-backup", "lists": [{"tasks": {"a": 1}}]})",
       "Its lists aren't in the shape a Orvane backup has."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    write_file(dir.file("bad.json"), row.bytes);
    prompts->paths = {at("bad.json")};
    EXPECT_FALSE(window->import_backup_file());
    EXPECT_EQ(prompts->last().title, "Import failed");
    EXPECT_TRUE(prompts->last().text.starts_with(prefix)) << prompts->last().text;
    EXPECT_NE(prompts->last().text.find(row.says), std::string::npos) << row.what << ": " << prompts->last().text;
  }
  prompts->paths = {QString()};
  EXPECT_FALSE(window->import_backup_file());
}

TEST_F(BackupImport, TheQuestionCountsListsAndTasks) {
  open_scripted();
  const std::size_t tasks = store->tasks().size();
  struct Row {
    const char* lists;
    const char* shown;  // the question, or the read failure's reason
  };
  // A list whose tasks are missing, null, false or 0 counts as having none, so the third row gives
  // 4 lists and 0 tasks. The wording has no singular: one of each still reads "1 lists" and "1
  // tasks".
  const std::vector<Row> rows = {
      {"[]", "Import 0 lists \u00B7 0 tasks?"},
      {R"([{"id": "g", "name": "G", "tasks": [{"id": "t", "title": "T"}]}])", "Import 1 lists \u00B7 1 tasks?"},
      {R"([{"id": "g", "name": "G"}, {"id": "h", "name": "H", "tasks": null},
           {"id": "i", "name": "I", "tasks": false}, {"id": "j", "name": "J", "tasks": 0}])",
       "Import 4 lists \u00B7 0 tasks?"},
      // The core's own test runs first: "lists" that is not an array never reaches the window's.
      {"null", "Could not read backup.\n\nBackup is missing lists"},
      {"false", "Could not read backup.\n\nBackup is missing lists"},
      {"0", "Could not read backup.\n\nBackup is missing lists"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lists);
    const QString file =
        backup_file("q.json", [&](corebridge::Json& d) { d["lists"] = corebridge::json_loads(row.lists); });
    prompts->paths = {file};
    // The expected text also decides the path: a row that begins with "Import " must reach the
    // question, any other must stop at a warning.
    const bool asks = std::string_view(row.shown).starts_with("Import ");
    // Scripted only where the question is due. In the other rows the queue is empty, so a question
    // that came up anyway would fail the test.
    if (asks) prompts->choices = {2};  // Cancel
    EXPECT_FALSE(window->import_backup_file());
    EXPECT_EQ(prompts->last().kind, asks ? "choose" : "warning");
    EXPECT_EQ(prompts->last().text, row.shown);
  }
  EXPECT_EQ(store->tasks().size(), tasks);  // nothing was imported
}

TEST_F(BackupImport, ReplaceAsksAgainAndThenTakesEverythingOverAsOneStep) {
  open_scripted();
  const auto kept = add(first_genre(), "In the backup");
  store->set_meta("hide_completed", "1");
  store->set_meta("selected_genre", first_genre());
  store->set_meta("theme", "ember");
  // The backup holds one task and the three values set above. Each is then changed and a second
  // task added, so whatever the import brings back can be told from what was there.
  const QString file = backup_file("b.orvane.json");
  store->set_meta("hide_completed", "0");
  store->set_meta("selected_genre", "");
  store->set_meta("theme", "moonlight");
  add(first_genre(), "Added later");
  window->refresh();

  // Replace, then No: nothing changes.
  prompts->paths = {file};
  // Replace alone is not enough: it leads to a second question, and No there must leave both tasks
  // in place and return false.
  prompts->choices = {0};
  prompts->confirms = {false};
  EXPECT_FALSE(window->import_backup_file());
  EXPECT_EQ(prompts->last().title, "Replace everything?");
  EXPECT_EQ(store->tasks().size(), 2u);

  prompts->paths = {file};
  prompts->choices = {0};
  prompts->confirms = {true};
  EXPECT_TRUE(window->import_backup_file());
  EXPECT_EQ(prompts->last().title, "Imported");
  EXPECT_EQ(prompts->last().text, "Replace complete.\n\n" + std::to_string(store->genres().size()) +
                                      " lists \u00B7 1 tasks \u00B7 0 strikes.");
  // Asserted because front() below needs a task. The one left must be the task in the backup, with
  // its id unchanged, and not the one added later.
  ASSERT_EQ(store->tasks().size(), 1u);
  EXPECT_EQ(store->tasks().front().id, kept.id);
  EXPECT_TRUE(window->hide_completed());
  EXPECT_EQ(window->selected_genre_id(), first_genre());
  EXPECT_EQ(theme::active_theme(), "ember");  // the backup's theme shows
  EXPECT_EQ(store->get_meta("theme"), "ember");
  EXPECT_EQ(window->undo_action()->text(), "Undo Import backup");
  // A single undo brings back both tasks, which shows that the whole import went on the undo stack
  // as one step.
  window->undo();
  EXPECT_EQ(store->tasks().size(), 2u);
}

TEST_F(BackupImport, AMergeNamesTheTasksThatAlreadyExisted) {
  open_scripted();
  add(first_genre(), "Both");
  // Taken from the library as it stands, so the one task in the file is already there and the
  // merge skips it: "Skipped 1 tasks".
  const QString file = backup_file("b.orvane.json");
  prompts->paths = {file};
  // Merge removes nothing, so it goes ahead without the second question; the recorded kinds below
  // hold no "confirm".
  prompts->choices = {1};
  EXPECT_TRUE(window->import_backup_file());
  EXPECT_EQ(prompts->kinds(), (std::vector<std::string>{"open", "choose", "information"}));
  EXPECT_TRUE(prompts->last().text.starts_with("Merge complete.\n\n"));
  EXPECT_TRUE(prompts->last().text.ends_with(" strikes.\nSkipped 1 tasks that already existed."));
}

TEST_F(BackupImport, APipePickedAsABackupOrSettingsIsRefusedAtOnce) {
  open_scripted();
  tests_support::WaitingPipe pipe(dir.file("pipe.json"));
  ASSERT_TRUE(pipe.made());
  // Opening a named pipe for reading blocks until something opens it to write, which would freeze
  // the window. The refusal must therefore come from looking at what the path is, before it is
  // opened.
  const std::string reason = "Couldn't read \u201C" + pipe.path().string() + "\u201D: it is a named pipe, not a file";
  prompts->paths = {QString::fromStdString(pipe.path().string())};
  EXPECT_FALSE(window->import_backup_file());
  EXPECT_EQ(prompts->last().text, "Could not read backup.\n\n" + reason);
  prompts->paths = {QString::fromStdString(pipe.path().string())};
  // This import returns the keys it applied, so an empty list is its sign of failure where the
  // backup import returns false.
  EXPECT_TRUE(window->import_settings_file().empty());
  EXPECT_EQ(prompts->last().text, "Nothing was changed.\n\n" + reason);
  EXPECT_FALSE(pipe.rescued()) << "the window waited on the pipe";
}

// A value the import would refuse is found before the person is asked anything, and the message
// names the task (its title, shortened) or the list, and the member.
TEST_F(BackupImport, AValueTheImportWouldRefuseIsNamedBeforeTheQuestion) {
  open_scripted();
  add(first_genre(), "Pay rent");
  const std::size_t tasks = store->tasks().size();
  struct Row {
    const char* pointer;
    corebridge::Json value;
    std::string named;
  };
  const std::string rent = "Task \u201CPay rent\u201D, ";
  // The values are JSON but fail when converted. The completed_at one is a valid date whose UTC
  // time, 14 hours earlier, falls before year 1. An empty "named" marks the last row, whose
  // expected text is built in the loop.
  const std::vector<Row> rows = {
      {"/lists/0/tasks/0/minutes", "abc", rent + "minutes: invalid literal for int() with base 10: 'abc'"},
      {"/lists/0/tasks/0/completed_at", "0001-01-01T00:00:00+14:00", rent + "completed_at: date value out of range"},
      {"/lists/0/tasks/0/due_at", "next week", rent + "due_at: Invalid isoformat string: 'next week'"},
      {"/lists/0/tasks/0/created_at", 7, rent + "created_at: fromisoformat: argument must be str"},
      {"/lists/0/tasks/0/strikes", "x", rent + "strikes: 'str' object has no attribute 'get'"},
      {"/lists/0/tasks/0/title", std::string(50, 'r'),
       ""},  // with minutes below: the title shortened
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pointer);
    const QString file = backup_file("v.json", [&](corebridge::Json& d) {
      d[corebridge::Json::json_pointer(row.pointer)] = row.value;
      // A long title is no error by itself, so this row also needs a bad value to bring up the
      // message that names the task.
      if (row.named.empty()) d["lists"][0]["tasks"][0]["minutes"] = "x";
    });
    // Cleared so that kinds() sees this row's dialogs alone; the check for "open" then "warning"
    // depends on it.
    prompts->shown.clear();
    prompts->paths = {file};
    EXPECT_FALSE(window->import_backup_file());
    EXPECT_EQ(prompts->kinds(), (std::vector<std::string>{"open", "warning"}));  // never asked
    // The 50 letters are cut to 39 and an ellipsis, 40 characters in all.
    const std::string named = row.named.empty() ? "Task \u201C" + std::string(39, 'r') +
                                                      "\u2026\u201D, minutes: invalid literal for int() with base 10: 'x'"
                                                : row.named;
    EXPECT_EQ(prompts->last().text, "Could not read backup.\n\n" + named);
  }
  EXPECT_EQ(store->tasks().size(), tasks);
}

// Entries that share an id write over one row: the report says what was stored.
TEST_F(BackupImport, TheReportCountsWhatWasStored) {
  open_scripted();
  // The file has 2 list entries, 3 task entries and 2 strike entries. The lists share "g", two
  // tasks share "t" and the strikes share "s", so what is stored is 1 list, 2 tasks (t and u) and
  // 1 strike.
  write_file(dir.file("dup.json"), R"({"format": "velora-backup", "lists": [
      {"id": "g", "name": "A", "tasks": [{"id": "t", "title": "One"}, {"id": "t", "title": "Two"}]},
      {"id": "g", "name": "B", "tasks": [{"id": "u", "title": "Three", "strikes": [{"id": "s"}, {"id": "s"}]}]}]})");
  prompts->paths = {at("dup.json")};
  prompts->choices = {0};
  prompts->confirms = {true};
  EXPECT_TRUE(window->import_backup_file());
  // Entry 0 is the open sheet, 1 this question, 2 the confirmation and 3 the report. The question
  // comes before anything is stored, so it can only count entries.
  EXPECT_EQ(prompts->shown.at(1).text, "Import 2 lists \u00B7 3 tasks?");  // the entries in the file
  EXPECT_EQ(prompts->last().text, "Replace complete.\n\n1 lists \u00B7 2 tasks \u00B7 1 strikes.");
  EXPECT_EQ(store->genres().size(), 1u);
  EXPECT_EQ(store->tasks().size(), 2u);
}

// ---- Settings file ----

class CountingSheet : public settings_dialog::SettingsDialogBase {
 public:
  // Keeps every state the window hands over, so a test can check both the values and how many
  // times the sheet was told.
  void show_device_settings(const settings_dialog::DeviceSettingsShown& s) override { shown.push_back(s); }
  void refresh_look() override { ++looks; }
  std::vector<settings_dialog::DeviceSettingsShown> shown;
  int looks = 0;
};

TEST_F(Transfer, SettingsExportCountsWhatItSaved) {
  open_scripted();
  // Nothing has been set yet, so the export counts 0 and still writes the file: only stored
  // settings count, not defaults.
  prompts->paths = {at("none")};
  window->export_settings_file();
  EXPECT_TRUE(prompts->last().text.starts_with("0 settings saved.\n\n" + at("none.json").toStdString()));
  // One stored value makes the count 1, and here the wording does change to the singular "1
  // setting". The value is written as the string "1", not as a number.
  store->set_meta("compact_header", "1");
  prompts->paths = {at("one.JSON")};
  window->export_settings_file();
  EXPECT_TRUE(prompts->last().text.starts_with("1 setting saved.\n\n" + at("one.JSON.json").toStdString()));
  EXPECT_NE(read_file(dir.file("one.JSON.json")).find("\"compact_header\": \"1\""), std::string::npos);
}

TEST_F(Transfer, SettingsImportRefusesBadFilesAndChangesNothing) {
  open_scripted();
  CountingSheet sheet;
  // 65537 is 64 KiB plus one byte. The message must speak of the size, although a file of blanks
  // is not JSON either.
  write_file(dir.file("big.json"), std::string(65537, ' '));
  prompts->paths = {at("big.json")};
  EXPECT_TRUE(window->import_settings_file(&sheet).empty());
  EXPECT_EQ(prompts->last().text, "Nothing was changed.\n\nThis file is too large to be a Orvane settings file.");
  EXPECT_EQ(prompts->last().parent, &sheet);
  EXPECT_TRUE(sheet.shown.empty());
  // The setting inside is a good one, so only the version number can stop it. That board_layout is
  // still unset afterwards shows nothing was applied before the refusal.
  write_file(dir.file("newer.json"), R"({"orvane_settings": 2, "settings": {"board_layout": "list"}})");
  prompts->paths = {at("newer.json")};
  EXPECT_TRUE(window->import_settings_file().empty());
  EXPECT_EQ(prompts->last().title, "Import failed");
  EXPECT_EQ(store->get_meta("board_layout"), std::nullopt);
}

TEST_F(Transfer, SettingsImportAppliesAtOnceAndNamesWhatItLeftOut) {
  open_scripted();
  CountingSheet sheet;
  // Set both in the store and on the window, so the checks below can tell that the refused key
  // from the file replaced neither.
  store->set_meta("search_shortcut", "Meta+J");
  window->set_search_shortcut("Meta+J");
  // Three of the six are applied: board_layout, calendar_view and tahoe_look. "grid" is no card
  // density and is reported as skipped, Ctrl+N belongs to New Task and gets its own line, and
  // theme is passed over without a word.
  write_file(dir.file("s.json"), R"({"orvane_settings": 1, "settings": {"board_layout": "list", "card_density": "grid",
      "search_shortcut": "Ctrl+N", "theme": "ember", "calendar_view": "month", "tahoe_look": "1"}})");
  prompts->paths = {at("s.json")};
  // The sheet is to be told through show_device_settings alone; a change signal from it during the
  // import fails the test.
  QObject::connect(&sheet, &settings_dialog::SettingsDialogBase::board_layout_changed,
                   [] { ADD_FAILURE() << "the sheet emitted"; });
  window->overview()->set_compact(true);  // shown, though the stored flag says otherwise
  const auto applied = window->import_settings_file(&sheet);
  // The order is not the file's, where board_layout comes first and tahoe_look last.
  EXPECT_EQ(applied, (std::vector<std::string>{"tahoe_look", "board_layout", "calendar_view"}));
  EXPECT_EQ(prompts->last().title, "Settings imported");
  EXPECT_EQ(prompts->last().text,
            "3 settings applied.\n\nSkipped (values Orvane couldn't read): Task cards.\n\n"
            "Search shortcut: its keys are already used by New Task.");
  // Applied at once; the taken key and the synced theme left alone.
  EXPECT_EQ(board().layout_mode(), "list");
  EXPECT_TRUE(theme::tahoe());
  EXPECT_EQ(store->get_meta("theme"), std::nullopt);
  EXPECT_EQ(store->get_meta("search_shortcut"), "Meta+J");
  EXPECT_EQ(window->search_action()->shortcut().toString(QKeySequence::PortableText), "Meta+J");
  // The calendar is not shown: only its mode and pill move.
  EXPECT_EQ(window->calendar_view()->mode, "month");
  EXPECT_EQ(calendar().switch_value, "month");
  // Told once for the whole import, not once for each setting applied. Asserted because the checks
  // below read that entry.
  ASSERT_EQ(sheet.shown.size(), 1u);
  EXPECT_EQ(sheet.shown[0].board_layout, "list");
  EXPECT_EQ(sheet.shown[0].search_shortcut, "Meta+J");
  EXPECT_TRUE(sheet.shown[0].tahoe_look);
  EXPECT_TRUE(sheet.shown[0].compact_header) << "the header as shown";
}

TEST_F(Transfer, ARefusedSearchKeyPutsTheStoredValueBack) {
  open_scripted();
  // Readable and free when the file was read, refused when applied: the net puts it back.
  std::map<std::string, std::optional<std::string>> before;
  // The values as they were before the change, which _apply_device_settings compares with the
  // store and falls back on. A nullopt means the key was not set, and putting that back means
  // removing the key, not storing an empty value.
  for (const auto& key : {"tahoe_look", "dock_rings", "desktop_notifications", "board_layout", "compact_header",
                          "card_density", "calendar_view", "home_view", "search_shortcut"})
    before[key] = store->get_meta(key);
  // Written after the snapshot, straight into the store, so the refusal can only come when the
  // window tries to apply it.
  store->set_meta("search_shortcut", "Ctrl+,");
  window->_apply_device_settings(before);
  EXPECT_EQ(store->get_meta("search_shortcut"), std::nullopt);  // unset before: removed
  // The action's shortcut must agree with the store again: with no stored value it is the default
  // one.
  EXPECT_EQ(window->search_action()->shortcut().toString(QKeySequence::PortableText).toStdString(),
            prefs::search_shortcut_default());
}

TEST_F(Transfer, AMonthViewSwitchesAShownCalendarThroughItsOwnSwitch) {
  open_scripted();
  // The calendar has to be on screen here. In the import test above it is not, and there only its
  // mode and pill move.
  window->show_calendar();
  std::map<std::string, std::optional<std::string>> before{{"calendar_view", std::nullopt}};
  store->set_meta("calendar_view", "month");
  // Read after the calendar is shown, so the drawing done by showing it is not counted. A higher
  // number afterwards means the new mode was drawn and not merely noted.
  const int renders = calendar().renders;
  window->_apply_device_settings(before);
  EXPECT_EQ(window->calendar_view()->mode, "month");
  EXPECT_GT(calendar().renders, renders);
}

}  // namespace
