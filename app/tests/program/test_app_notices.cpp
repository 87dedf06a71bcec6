/*
 * Checks the words and the box that tell a user about a failed start or a damaged library. A
 * failure travels as an exception pointer, with an optional library path and the path of a log,
 * and comes out as one finished text; a recovery record comes out as a title and a text. A title
 * and text then go either to a stream or into a message box. Most tests walk a table whose rows
 * hold the input beside the whole expected string, so any change of wording has to be made here
 * too. The box test alone alters application-wide state, the style sheet, and puts it back at its
 * end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "library_core.hpp"
#include "look/theme.h"
#include "program/app_notices.h"
#include "tests/support/app_test_support.h"
#include "look/app_icon.h"

namespace {

TEST(StartupNotices, OffscreenWritesOnlyTheLine) {
  EXPECT_FALSE(app::_interactive());
  std::ostringstream err;
  // The line breaks inside the text pass through unchanged and exactly one newline is added at the
  // end, so "a\n\nb" stays two paragraphs in the output.
  app::_notice_to(err, QString(), QStringLiteral("a\n\nb"), true);
  EXPECT_EQ(err.str(), ": a\n\nb\n");
}

TEST(StartupNotices, AFailedStartSaysWhatFailedAndWhatToDo) {
  // The expected sentences name only the parent folder: velora.db is cut off and
  // /home/ada/.local/share/Orvane remains.
  const std::filesystem::path library = "/home/ada/.local/share/Orvane/velora.db";
  // Follows each failure sentence. The log path comes from the row's details; the row with empty
  // details expects the first sentence alone, without "Details are in".
  const QString tail = QStringLiteral("\n\nYour data file was not changed. Details are in /logs/orvane.log.");
  // Taking the error by auto keeps its concrete type inside the pointer. A parameter of a base
  // type would slice it, and the core's errors could no longer be told from a plain runtime_error.
  const auto failure = [](auto error) { return std::make_exception_ptr(error); };
  // The same SQLite code gives two outcomes: with a library path the text names the folder and
  // what to check, without one it falls back to the error's own message. The value error and the
  // plain runtime_error keep their message even though a library path is given.
  struct Case {
    const char* what;
    std::exception_ptr failure;
    std::optional<std::filesystem::path> library;
    QString details, text;
  } cases[] = {
      {"the library cannot be opened",
       failure(orvane_core::RuntimeError(ORVANE_ERR_SQLITE, "sqlite: unable to open database file")), library,
       "/logs/orvane.log",
       "Orvane couldn't open its library in /home/ada/.local/share/Orvane. Check that the folder and the files in it "
       "are there and that you may read and write them, then start Orvane again." + tail},
      {"nor read", failure(orvane_core::RuntimeError(ORVANE_ERR_IO, "io: short read")), library, "/logs/orvane.log",
       "Orvane couldn't open its library in /home/ada/.local/share/Orvane. Check that the folder and the files in it "
       "are there and that you may read and write them, then start Orvane again." + tail},
      {"no data folder to name", failure(orvane_core::RuntimeError(ORVANE_ERR_SQLITE, "sqlite: unable to open")),
       std::nullopt, "", "sqlite: unable to open\n\nYour data file was not changed."},
      {"another core error", failure(orvane_core::ValueError(ORVANE_ERR_VALUE, "bad value")), library,
       "/logs/orvane.log", "bad value" + tail},
      {"a failure worded already", failure(std::runtime_error("Orvane couldn't lock its data folder /d: Read-only.")),
       library, "/logs/orvane.log", "Orvane couldn't lock its data folder /d: Read-only." + tail},
  };
  for (const Case& c : cases) EXPECT_EQ(app::_start_failure_text(c.failure, c.library, c.details), c.text) << c.what;
}

// A full disk and a folder that can't be written keep their cause, in a sentence that names the
// folder: never the exception's own text with its path in brackets.
TEST(StartupNotices, AFullDiskOrAFolderThatCantBeWrittenIsToldAsSuch) {
  namespace fs = std::filesystem;
  // A directory that really exists, for the read-only row, which expects this very folder to be
  // named. The permission rows on paths under /home/ada expect the parent instead: a refused
  // data/backups is reported as data, and a refused data as /home/ada/.local/share.
  const app_testing::TempDir existing;
  const fs::path data = "/home/ada/.local/share/Orvane";
  const fs::path library = data / "velora.db";
  const QString tail = QStringLiteral("\n\nYour data file was not changed. Details are in /logs/orvane.log.");
  // The errno value goes in under the generic category, so rows with the same message and path can
  // still differ by their code, as EPERM and ENOTDIR do.
  const auto fs_error = [](const char* what, const fs::path& path, int err) {
    return std::make_exception_ptr(fs::filesystem_error(what, path, std::error_code(err, std::generic_category())));
  };
  // Shared by four rows that carry the condition differently: two core errors, a plain
  // runtime_error and a filesystem error with ENOSPC. The core's codes also stand for a library
  // that cannot be opened, so the code alone does not choose this sentence. The ENOSPC row has no
  // library path, so its folder has to come from the exception.
  const QString full = "Orvane couldn't write in " + QString::fromStdString(data.string()) +
                       " because the disk is full. Free some space on that disk, then start Orvane again.";
  const auto unwritable = [](const fs::path& folder) {
    return "The folder " + QString::fromStdString(folder.string()) +
           " can't be written. Check that you may read and write it and that its disk isn't read-only, then start "
           "Orvane again.";
  };
  // The rows need no details field because the loop passes one log path and adds the tail. Where a
  // sentence ends in the system's own message, the row asks the generic category for it, since
  // that wording belongs to the platform.
  struct Case {
    const char* what;
    std::exception_ptr failure;
    std::optional<fs::path> library;
    QString text;
  } cases[] = {
      {"SQLite's full disk", std::make_exception_ptr(orvane_core::RuntimeError(ORVANE_ERR_SQLITE, "sqlite: database or disk is full")),
       library, full},
      {"the core's full disk",
       std::make_exception_ptr(orvane_core::RuntimeError(ORVANE_ERR_IO, "io: cannot write " + library.string() +
                                                                            "-journal: No space left on device")),
       library, full},
      {"a lock on a full disk",
       std::make_exception_ptr(std::runtime_error("Orvane couldn't lock its data folder " + data.string() +
                                                  ": No space left on device.")),
       library, full},
      {"a folder made on a full disk", fs_error("cannot create folder", data / "backups", ENOSPC), std::nullopt, full},
      {"a full disk and no folder to name",
       std::make_exception_ptr(orvane_core::RuntimeError(ORVANE_ERR_SQLITE, "sqlite: database or disk is full")),
       std::nullopt,
       "Orvane couldn't write because the disk is full. Free some space on that disk, then start Orvane again."},
      {"a folder not permitted to make", fs_error("cannot create folder", data / "backups", EPERM), library,
       unwritable(data)},
      {"a data folder denied", fs_error("cannot create folder", data, EACCES), std::nullopt, unwritable(data.parent_path())},
      {"a folder on a read-only disk", fs_error("cannot write", existing.path(), EROFS), library,
       unwritable(existing.path())},
      {"a file in the folder's place", fs_error("cannot create folder", data, ENOTDIR), library,
       "Orvane couldn't use " + QString::fromStdString(data.string()) + ": " +
           QString::fromStdString(std::generic_category().message(ENOTDIR)) + "."},
      {"no home folder", fs_error("no home folder", {}, ENOENT), std::nullopt,
       "Orvane couldn't find its data folder: " + QString::fromStdString(std::generic_category().message(ENOENT)) +
           "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = app::_start_failure_text(c.failure, c.library, "/logs/orvane.log");
    EXPECT_EQ(text, c.text + tail);
    EXPECT_FALSE(text.contains(QStringLiteral("filesystem error")) || text.contains(QLatin1Char('[')));
  }
}

// The box in the application's look, before any application object applied it: a sheet of its
// own (no window manager's title bar) with the application's icon, no icons on the buttons, the
// title heading the plain text; over a window, a sheet of that window.
TEST(StartupNotices, TheBoxWearsTheApplicationsLook) {
  // Cleared so that a sheet found after the first box must have been set while making it. Later
  // rounds start with the sheet that the first one left.
  const QString sheet = qApp->styleSheet();
  qApp->setStyleSheet(QString());
  // Declared outside the loops so that it outlives each box. A box destroyed first leaves its
  // parent's child list; the other way round, the parent would delete a box that the unique_ptr
  // still owns.
  QWidget window;
  for (const bool critical : {true, false}) {
    // The cast gives both list elements the type QWidget*; a bare nullptr beside &window would not
    // deduce.
    for (QWidget* over : {static_cast<QWidget*>(nullptr), &window}) {
      SCOPED_TRACE(testing::Message() << (critical ? "critical" : "warning") << (over ? " over a window" : " alone"));
      std::unique_ptr<QMessageBox> box(app::_notice_box(QStringLiteral("Orvane couldn't start"),
                                                        QStringLiteral("<b>Nothing</b> was changed."), critical, over));
      EXPECT_FALSE(qApp->styleSheet().isEmpty());
      EXPECT_EQ(box->parentWidget(), over);
      EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
      EXPECT_TRUE(box->property("sheet").toBool());
      EXPECT_EQ(box->windowTitle(), "Orvane couldn't start");
      EXPECT_EQ(box->text(), "Orvane couldn't start");
      EXPECT_EQ(box->informativeText(), "<b>Nothing</b> was changed.");
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      // QMessageBox has no accessor for this label, so it is found by the object name Qt gives it.
      // The box's own textFormat does not prove the label's, and a label reading rich text would
      // swallow the <b> tags.
      auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
      ASSERT_NE(detail, nullptr);
      EXPECT_EQ(detail->textFormat(), Qt::PlainText);
      auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(heading, nullptr);
      EXPECT_EQ(heading->font().weight(), QFont::Bold);
      // The application's icon; an error's badge on its lower right quarter only.
      const QImage icon = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      // Painted at the icon's own width and converted to the same format, because images of
      // different size or format never compare equal.
      const QImage plain = app_icon::paint_icon(icon.width()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      ASSERT_FALSE(icon.isNull());
      const QRect upper_left(0, 0, icon.width() / 2, icon.height() / 2);
      EXPECT_EQ(icon.copy(upper_left), plain.copy(upper_left));
      // The whole image matches exactly when the notice is a warning; for a critical one the badge
      // must make it differ, while the quarter compared above stays the same.
      EXPECT_EQ(icon == plain, !critical);
      for (QAbstractButton* button : box->buttons()) EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    }
  }
  // The sheet belongs to the whole process, so tests that run later would otherwise inherit this
  // one's.
  qApp->setStyleSheet(sheet);
}

// Only a snapshot brought back is a library restored. With an account the data comes back
// through sync; a copy without one points to Settings' Import backup, the one place its data
// can come back from.
TEST(StartupNotices, RecoveryTextNamesFilesNotFoldersAndWhereDataComesBackFrom) {
  struct Case {
    bool account;
    safety::Recovery recovery;
    QString title, text;
  };
  // No second path means no snapshot was there to bring back, which selects the "new library"
  // title.
  const safety::Recovery fresh{"/data/Orvane/velora.db.damaged-20250304-100000", std::nullopt};
  // The damaged file lies in an account's subfolder and the snapshot in another folder, yet the
  // texts show bare file names and say "in the data folder" for both.
  const safety::Recovery restored{"/data/Orvane/accounts/u1/velora.db.damaged-20250304-100000",
                                  "/data/Orvane/backups/velora-2025-03-03.db"};
  // Both account answers crossed with both recoveries. The account changes only the advice on
  // getting data back, while the title follows the recovery alone.
  const Case cases[] = {
      {true, fresh, "Orvane started with a new library",
       "Orvane found damage in its database file and had no snapshot to restore. It started with a fresh library; "
       "sign in to sync to get your data back from your account.\n\nThe damaged file was kept as "
       "velora.db.damaged-20250304-100000 in the data folder."},
      {true, restored, "Library restored",
       "Orvane found damage in its database file, so it restored your newest daily snapshot (velora-2025-03-03.db). "
       "Anything from after that snapshot may be missing; if you sync with an account, it will come back on the next "
       "sync.\n\nThe damaged file was kept as velora.db.damaged-20250304-100000 in the data folder."},
      {false, fresh, "Orvane started with a new library",
       "Orvane found damage in its database file and had no snapshot to restore. It started with a fresh library; "
       "to get your data back, import a backup in Settings \u25B8 Your data \u25B8 Import backup.\n\nThe damaged "
       "file was kept as velora.db.damaged-20250304-100000 in the data folder."},
      {false, restored, "Library restored",
       "Orvane found damage in its database file, so it restored your newest daily snapshot (velora-2025-03-03.db). "
       "Anything from after that snapshot may be missing; if you have a newer backup, import it in Settings \u25B8 "
       "Your data \u25B8 Import backup.\n\nThe damaged file was kept as velora.db.damaged-20250304-100000 in the "
       "data folder."},
  };
  for (const Case& c : cases) {
    // Named so that it lives until the end of the round; a temporary would be gone before the two
    // calls below.
    const app_testing::ScopedAnswers copy({.account_service = c.account});
    EXPECT_EQ(app::_recovery_title(c.recovery), c.title);
    EXPECT_EQ(app::_explain_recovery(c.recovery), c.text);
  }
}

}  // namespace
