// The Settings sheet's General page: the app block, the groups and their rows in order, the
// shortcuts note, the cursors, the icon at each ratio, and what each button asks for.
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTransform>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <map>

#include "system/identity.h"
#include "system/paths.h"
#include "tests/dialogs/settings/settings_test_support.h"
#include "tests/support/app_test_support.h"
#include "tests/support/url_catcher.h"
#include "widgets/press_cooldown.h"
#include "widgets/settings/help_video.h"
#include "widgets/settings/key_recorder.h"

namespace {

namespace fs = std::filesystem;
using settings_testing::SettingsDialog;
using settings_testing::spy_all;

class SettingsGeneral : public settings_testing::SettingsSheet {
 protected:
  // These hooks outlive a test, so they are cleared here and not in the tests: a failed assert
  // leaves a test body early, but TearDown still runs.
  void TearDown() override {
    settings_dialog::set_release_notes_runner(nullptr);
    help_video::_set_playback_check({});
    press_cooldown::_reset();
    SettingsSheet::TearDown();
  }
  // A build that names its site, which the help video lies on.
  app_testing::ScopedSite site_{"orvane.test"};
};

// Relies on General being the first page of the stack and on its content lying inside a scroll
// area. The cast is not checked, so a change to either breaks every test that uses this.
QWidget* general_page(SettingsDialog& d) { return qobject_cast<QScrollArea*>(d._pages->widget(0))->widget(); }

QFrame* app_block(SettingsDialog& d) { return qobject_cast<QFrame*>(general_page(d)->layout()->itemAt(0)->widget()); }

// One row of a group as a person reads it.
struct Row {
  QString title;
  // Borrowed from the sheet, so a Row must not be used after its dialog is gone.
  QWidget* control = nullptr;
  QString note;  // empty: no note line
};

// Expects every item of the group to be a widget and every row to have a title label, since both
// are used without a check.
std::vector<Row> rows_of(const QWidget* group) {
  std::vector<Row> out;
  const QLayout* rows = group->layout();
  for (int i = 0; i < rows->count(); ++i) {
    QWidget* row = rows->itemAt(i)->widget();
    if (row->objectName() == QStringLiteral("settingsRule")) continue;
    // Null when the row has no note, which is then reported as an empty string.
    const auto* note = row->findChild<QLabel*>(QStringLiteral("settingsNote"));
    // The control is whatever stands last in the row's line, so an item added after it would be
    // taken for the control.
    const QLayout* line = row->layout();
    out.push_back({row->findChild<QLabel*>(QStringLiteral("settingsTitle"))->text(),
                   line->itemAt(line->count() - 1)->widget(), note ? note->text() : QString()});
  }
  return out;
}

TEST_F(SettingsGeneral, PageReadsTopToBottomAsLaidOut) {
  auto d = open();
  QWidget* page = general_page(*d);
  auto* column = qobject_cast<QVBoxLayout*>(page->layout());
  ASSERT_NE(column, nullptr);
  // The page is turned into a list of words, one for each layout item, so a single comparison
  // covers the order, the gaps and the captions, and a failure prints the whole page.
  QStringList seen;
  std::vector<QWidget*> groups;
  for (int i = 0; i < column->count(); ++i) {
    QLayoutItem* item = column->itemAt(i);
    if (QWidget* w = item->widget()) {
      if (w->objectName() == QStringLiteral("settingsGroup")) {
        seen << QStringLiteral("group");
        groups.push_back(w);
      } else {
        // Any widget that is not a group must be a label. A caption comes out as its object name
        // and text, such as "settingsCaption Help".
        seen << w->objectName() + " " + qobject_cast<QLabel*>(w)->text();
      }
    } else if (QSpacerItem* space = item->spacerItem()) {
      // A spacer that grows downwards is noted by its stretch factor, a fixed one by its height.
      // The final "stretch 1" takes up the spare height and keeps the groups at the top.
      seen << (space->expandingDirections() & Qt::Vertical
                   ? QStringLiteral("stretch %1").arg(column->stretch(i))
                   : QStringLiteral("space %1").arg(space->sizeHint().height()));
    }
  }
  EXPECT_EQ(seen,
            (QStringList{"group", "space 8", "settingsCaption Help", "group", "space 8", "settingsCaption Your data",
                         "group", "space 8", "settingsCaption Your settings", "group", "stretch 1"}));
  // An assert, because the groups are indexed below. The first is the app block, which leaves
  // three with captions.
  ASSERT_EQ(groups.size(), 4u);

  // The app block: icon, name over version, then the two buttons.
  QFrame* block = app_block(*d);
  EXPECT_EQ(block->property("look").toString(), "minimal");
  auto* line = qobject_cast<QHBoxLayout*>(block->layout());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->contentsMargins(), QMargins(16, 14, 16, 14));
  EXPECT_EQ(line->spacing(), 14);
  ASSERT_EQ(line->count(), 4);
  auto* icon = qobject_cast<QLabel*>(line->itemAt(0)->widget());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->minimumSize(), QSize(52, 52));
  EXPECT_EQ(icon->maximumSize(), QSize(52, 52));
  auto* names = qobject_cast<QVBoxLayout*>(line->itemAt(1)->layout());
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->spacing(), 1);
  // The names alone take the spare width, which pushes the two buttons to the far end of the line.
  EXPECT_EQ(line->stretch(1), 1);
  ASSERT_EQ(names->count(), 2);
  auto* name = qobject_cast<QLabel*>(names->itemAt(0)->widget());
  EXPECT_EQ(name->text(), "Orvane");
  EXPECT_EQ(name->objectName(), "settingsAppName");
  EXPECT_EQ(names->itemAt(1)->widget(), d->version_label);
  // Ties the label to the program's own constant, while the next check pins the number itself. A
  // new version needs that literal changed.
  EXPECT_EQ(d->version_label->text(), "Version " + QString::fromUtf8(identity::VERSION.data()));
  EXPECT_EQ(d->version_label->text(), "Version 1.7.6");
  EXPECT_EQ(d->version_label->objectName(), "settingsNote");
  EXPECT_EQ(line->itemAt(2)->widget(), d->notes_button);
  EXPECT_EQ(line->itemAt(3)->widget(), d->updates_button);
  EXPECT_EQ(d->notes_button->text(), QString::fromUtf8("What\u2019s new"));
  EXPECT_EQ(d->updates_button->text(), "Check for updates");
  // Item 1 is left out because it is the layout of the two names, which is checked above.
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(line->itemAt(i)->alignment(), Qt::AlignVCenter) << i;
    EXPECT_EQ(line->stretch(i), 0) << i;
  }

  const QString ellipsis = QString::fromUtf8("\u2026");
  struct Expect {
    QString title;
    // Compared by address, so a row must hold the very widget the dialog's member points to, not
    // merely one that looks the same.
    QWidget* control;
    QString text;  // a button's
    QString note;
  };
  const std::vector<std::vector<Expect>> expected = {
      {{"Search", d->search_keys_edit, {}, {}},
       {"Keyboard shortcuts", d->shortcuts_button, "Show", "Ctrl+Shift+?"},
       {"Add your Canvas calendar", d->help_video_button, "Watch", {}},
       {"Set up Orvane again", d->setup_again_button, "Start", {}}},
      {{"Export backup", d->export_button, "Export" + ellipsis, {}},
       {"Export readable list", d->export_readable_button, "Export" + ellipsis, {}},
       {"Import backup", d->import_button, "Import" + ellipsis, {}},
       {"Data folder", d->reveal_button, "Show", {}}},
      {{"Export settings", d->export_settings_button, "Export" + ellipsis, {}},
       {"Import settings", d->import_settings_button, "Import" + ellipsis, {}}},
  };
  for (std::size_t g = 0; g < expected.size(); ++g) {
    // Skips the app block: g = 0 reads groups[1], the Help group, and g = 2 reads groups[3], Your
    // settings.
    const std::vector<Row> rows = rows_of(groups[g + 1]);
    ASSERT_EQ(rows.size(), expected[g].size()) << g;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Expect& want = expected[g][r];
      SCOPED_TRACE(want.title.toStdString());
      EXPECT_EQ(rows[r].title, want.title);
      EXPECT_EQ(rows[r].control, want.control);
      EXPECT_EQ(rows[r].note, want.note);
      // The search row's recorder is not a push button, so the cast gives null and its text is not
      // compared.
      if (auto* button = qobject_cast<QPushButton*>(want.control)) {
        EXPECT_EQ(button->text(), want.text);
      }
    }
  }
  EXPECT_FALSE(rows_of(groups[1])[1].note.contains('/'));

  // Every button shows the pointing hand but the video's; the recorder brings its own.
  const auto buttons = page->findChildren<QPushButton*>();
  // Two in the app block, three under Help, four under Your data and two under Your settings make
  // 11.
  EXPECT_EQ(buttons.size(), 11);
  for (const QPushButton* button : buttons) {
    if (button == d->help_video_button) {
      // No cursor is set on this button itself, so cursor() reports the one it inherits, here the
      // arrow.
      EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor));
      EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    } else {
      EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << button->text().toStdString();
    }
  }
  EXPECT_EQ(d->search_keys_edit->cursor().shape(), Qt::PointingHandCursor);
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      // Plain text shows a string as it is written. Qt's default format would guess, and could
      // read something that looks like markup as rich text.
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
  }
}

// A build that names no site has no video to offer: the Help group goes without its row.
TEST_F(SettingsGeneral, WithoutASiteHelpOffersNoVideo) {
  // Overrides the site the fixture has set, and has to stand before open(), since the row is left
  // out while the sheet is being built.
  const app_testing::ScopedSite none("");
  auto d = open();
  EXPECT_EQ(d->help_video_button, nullptr);
  QStringList titles;
  // The button's parent is its row and the row's parent is the group, which rows_of then reads.
  for (const Row& row : rows_of(d->shortcuts_button->parentWidget()->parentWidget())) titles << row.title;
  EXPECT_EQ(titles, (QStringList{"Search", "Keyboard shortcuts", "Set up Orvane again"}));
}

TEST_F(SettingsGeneral, IconFillsItsSquareAtTheRatioOrStaysAnEmptySquare) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path folder(dir.path().toStdString());
  // Twice as wide as it is high, to show that the picture keeps its shape: in a square of 52 it
  // becomes 52 by 26, not 52 by 52.
  QImage wide(200, 100, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  ASSERT_TRUE(wide.save(QString::fromStdString((folder / "wide.png").string())));
  QFile broken(QString::fromStdString((folder / "broken.png").string()));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // A correct PNG signature followed by zeros: the file exists and looks like a PNG from its first
  // bytes, but no picture can be read from it.
  broken.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
  broken.close();
  const fs::path icon = paths::resource_path("icon.png");
  struct Case {
    fs::path path;
    qreal ratio;
    QSize pixels;  // empty: no picture
    qreal shown_ratio;
  };
  // The picture is made in device pixels, so 52 at a ratio of 1.5 gives 78. A ratio of 0 is
  // treated as 1. A missing file, a broken one and a folder all leave the label without a picture.
  const std::vector<Case> cases = {
      {icon, 1.0, {52, 52}, 1.0},
      {icon, 2.0, {104, 104}, 2.0},
      {icon, 1.5, {78, 78}, 1.5},
      {icon, 0.0, {52, 52}, 1.0},
      {folder / "wide.png", 1.0, {52, 26}, 1.0},
      {folder / "missing.png", 2.0, {}, 0},
      {folder / "broken.png", 1.0, {}, 0},
      {folder, 1.0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + " at " + std::to_string(c.ratio));
    std::unique_ptr<QLabel> label(SettingsDialog::_app_icon(c.path, c.ratio));
    // Checked before the pictures are told apart, so a label without one must still take up its
    // full square and keep the line from shifting.
    EXPECT_EQ(label->minimumSize(), QSize(52, 52));
    EXPECT_EQ(label->maximumSize(), QSize(52, 52));
    const QPixmap shown = label->pixmap();
    // A default QSize is -1 by -1, which counts as empty, so {} in the table marks the cases
    // without a picture.
    if (c.pixels.isEmpty()) {
      EXPECT_TRUE(shown.isNull());
      continue;
    }
    EXPECT_EQ(shown.size(), c.pixels);
    EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), c.shown_ratio);
  }
  // Read again when the file comes, or changes under the same name; a failure is not kept.
  const fs::path late = folder / "late.png";
  // Builds a new label on each call, so any memory of an earlier read would have to lie outside
  // the label. The pixmap is returned by value, because the label is gone when the call ends.
  const auto icon_at = [&](const fs::path& path) {
    return std::unique_ptr<QLabel>(SettingsDialog::_app_icon(path, 1.0))->pixmap();
  };
  EXPECT_TRUE(icon_at(late).isNull());
  ASSERT_TRUE(wide.save(QString::fromStdString(late.string())));
  // The same path gave nothing a moment ago, so the earlier failure must not have been remembered.
  EXPECT_EQ(icon_at(late).size(), QSize(52, 26));
  // Turned by 90 degrees the image is 100 by 200, so a fresh read gives 26 by 52 and a stale one
  // would still give 52 by 26.
  ASSERT_TRUE(wide.transformed(QTransform().rotate(90)).save(QString::fromStdString(late.string())));
  // Two writes in quick succession can get the same file time, so it is moved on by five seconds
  // to make the change certain to show.
  fs::last_write_time(late, fs::last_write_time(late) + std::chrono::seconds(5));
  EXPECT_EQ(icon_at(late).size(), QSize(26, 52));

  // The sheet's own: the resource drawn for the sheet's screen.
  auto d = open();
  const QPixmap shown = qobject_cast<QLabel*>(app_block(*d)->layout()->itemAt(0)->widget())->pixmap();
  ASSERT_FALSE(shown.isNull());
  EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), d->devicePixelRatioF());
  // The cast drops the fraction: at a ratio of 1.25 the width is 65, at 1.1 it is 57 and not 57.2.
  EXPECT_EQ(shown.width(), static_cast<int>(52 * d->devicePixelRatioF()));
}

TEST_F(SettingsGeneral, EachButtonAsksForItsOwnThingOnce) {
  // An earlier press may have left the updates button resting, and a disabled button ignores
  // click().
  press_cooldown::_reset();
  // Static, so the lambda below can use them without a capture. They keep their values when the
  // test is repeated in one process, hence the reset that follows.
  static int notes_shown;
  static QWidget* notes_over;
  notes_shown = 0;
  notes_over = nullptr;
  settings_dialog::set_release_notes_runner([](QWidget* parent) {
    ++notes_shown;
    notes_over = parent;
  });
  auto d = open();
  d->show();
  // An empty name means that the press may send no signal at all: the notes button goes through
  // the runner set above.
  const std::vector<std::pair<QPushButton*, QByteArray>> cases = {
      {d->shortcuts_button, "shortcuts_requested()"},
      {d->setup_again_button, "onboarding_requested()"},
      {d->export_button, "export_backup_requested()"},
      {d->export_readable_button, "export_readable_requested()"},
      {d->import_button, "import_backup_requested()"},
      {d->reveal_button, "reveal_data_requested()"},
      {d->export_settings_button, "export_settings_requested()"},
      {d->import_settings_button, "import_settings_requested()"},
      {d->updates_button, "check_updates_requested()"},
      {d->notes_button, {}},
  };
  for (const auto& [button, signal] : cases) {
    SCOPED_TRACE(button->text().toStdString());
    // New spies for each button, so that the counts start from zero and an earlier press cannot be
    // mistaken for this one.
    auto spies = spy_all(d.get());
    ASSERT_EQ(spies.size(), 27u);
    button->click();
    std::map<QByteArray, int> heard;
    // Collects whatever was heard, not just the expected signal, so a button that also sets off
    // another one fails the comparison. The spy gives the signal's name with its brackets, the
    // form used in the table.
    for (const auto& spy : spies)
      if (spy->count() > 0) heard[spy->signal()] = static_cast<int>(spy->count());
    const std::map<QByteArray, int> want = signal.isEmpty() ? std::map<QByteArray, int>{}
                                                            : std::map<QByteArray, int>{{signal, 1}};
    EXPECT_EQ(heard, want);
    EXPECT_TRUE(d->isVisible());
  }
  // Counted after all ten presses, so it also shows that no other button opens the notes.
  EXPECT_EQ(notes_shown, 1);
  EXPECT_EQ(notes_over, d.get());
  EXPECT_FALSE(d->updates_button->isEnabled()) << "resting after its press";
}

TEST_F(SettingsGeneral, WatchOpensTheVideoOverTheSheetWhichStaysOpen) {
  app_testing::UrlCatcher browser;
  auto d = open();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  auto spies = spy_all(d.get());

  // Where video plays, its sheet opens on the settings, which stay beneath it.
  ASSERT_TRUE(help_video::playback_available()) << "the module loads and FFmpeg plays here";
  d->help_video_button->click();
  // Only direct children are searched, so the video's sheet must have the settings as its parent.
  const auto videos = d->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(videos.size(), 1);
  EXPECT_TRUE(videos.front()->isVisible());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(browser.opened.isEmpty());
  videos.front()->reject();
  // Closing a dialog does not delete it, and a deletion asked for with deleteLater() waits for the
  // event loop. This carries it out now, so the search further down does not find the old video
  // sheet.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Where it cannot, the browser gets the video, and the settings stay open all the same.
  help_video::_set_playback_check([] { return false; });
  // The same button on the same open sheet now takes the other path, so playback is checked at
  // each press and not once when the sheet is built.
  d->help_video_button->click();
  ASSERT_EQ(browser.opened.size(), 1);
  EXPECT_EQ(browser.opened.front(), QUrl(QStringLiteral("https://orvane.test/video/canvas-import.mp4")));
  EXPECT_TRUE(d->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  EXPECT_TRUE(d->isVisible());
  // The spies have run since before the first press, so neither path may send one of the sheet's
  // signals.
  EXPECT_EQ(settings_testing::emitted(spies), 0);
}

}  // namespace
