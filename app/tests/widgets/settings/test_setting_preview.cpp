// Preview clips: which names may offer a link and what that test asks of the disk and of Qt,
// the committed clips themselves, the rounded movie view, and the link with its popover.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <tests_require.h>

#include "look/theme.h"
#include "system/paths.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/settings/setting_preview.h"

using look_test::near_color;
using widget_test::paint;
namespace fs = std::filesystem;

namespace {

// Writing is asked for separately from reading: the movie view's test makes its own clip, so it
// needs WebP in the image writer's list.
bool webp_writable() { return QImageWriter::supportedImageFormats().contains("webp"); }

// available() over a resources folder of the test's own, counting what it asks.
class PreviewProbe : public look_test::LookTest {
 protected:
  // Swaps in three callables, in this order: the file test, the image reader's formats, the movie
  // formats. They hold this fixture's address and read its members at each call, so a test can
  // change a list half-way and the next available() sees it.
  void SetUp() override {
    LookTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    setting_preview::_probe() = {
        [this](const fs::path& path) {
          ++file_tests_;
          last_path_ = path;
          // Only the file name is kept, so a path in the resources folder is looked up in the
          // temporary one; last_path_ still holds the path as it was asked for.
          const fs::path here = fs::path(dir_.path().toStdString()) / path.filename();
          // With an error code a missing file gives false instead of throwing. The test follows
          // links and refuses folders, which the dock, board and tahoe cases rely on.
          std::error_code ec;
          return fs::is_regular_file(here, ec);
        },
        [this] {
          ++format_asks_;
          return image_formats_;
        },
        [this] {
          ++format_asks_;
          return movie_formats_;
        }};
  }
  void TearDown() override {
    // The callables point into this object, so they must be gone before it is destroyed.
    setting_preview::_reset_probe();
    LookTest::TearDown();
  }
  fs::path in_dir(const char* file) const { return fs::path(dir_.path().toStdString()) / file; }
  // Four bytes make a regular file but not a clip that plays: enough for available() and the link,
  // not for a test that needs frames. The stream is a temporary, so the file is written and closed
  // when the statement ends.
  void touch(const char* file) const { std::ofstream(in_dir(file)) << "RIFF"; }

  QTemporaryDir dir_;
  int file_tests_ = 0;
  // Counts both lists together, so one check that gets past the file adds 2.
  int format_asks_ = 0;
  fs::path last_path_;
  QList<QByteArray> image_formats_{"png", "webp"};
  QList<QByteArray> movie_formats_{"gif", "webp"};
};

TEST_F(PreviewProbe, NamesOutsideTheTableLookAtNothing) {
  // In turn: empty, not in the table, wrong case, a path, and a trailing newline. The match has to
  // be exact and come first, which the two zero counts below prove.
  for (const char* name : {"", "theme", "Cards", "../cards", "cards\n"}) {
    EXPECT_FALSE(setting_preview::available(name)) << name;
  }
  EXPECT_EQ(file_tests_, 0);
  EXPECT_EQ(format_asks_, 0);
}

TEST_F(PreviewProbe, TheFileDecidesBeforeQtIsAsked) {
  EXPECT_FALSE(setting_preview::available("dock")) << "missing";
  EXPECT_EQ(file_tests_, 1);
  EXPECT_EQ(format_asks_, 0) << "the format lists are not asked";
  EXPECT_EQ(last_path_.filename(), "preview-dock.webp");
  // The path recorded is the one before the redirect, so this checks the real folder although
  // nothing was looked up there.
  EXPECT_EQ(last_path_.parent_path(), paths::resource_dir());

  fs::create_directory(in_dir("preview-board.webp"));
  EXPECT_FALSE(setting_preview::available("board")) << "a folder";
  EXPECT_EQ(format_asks_, 0);

  touch("target.webp");
  fs::create_symlink(in_dir("target.webp"), in_dir("preview-tahoe.webp"));
  EXPECT_TRUE(setting_preview::available("tahoe")) << "a link to a file";
  // One ask for each list. The missing file and the folder before it added none, so the total is
  // exactly 2.
  EXPECT_EQ(format_asks_, 2);

  // The image list still holds webp here, so the refusal can only come from the movie list; the
  // next case turns this round.
  movie_formats_ = {"gif", "WEBP", "webp2"};
  EXPECT_FALSE(setting_preview::available("tahoe")) << "only a whole, lower-case entry counts";
  image_formats_ = {"png"};
  movie_formats_ = {"webp"};
  EXPECT_FALSE(setting_preview::available("tahoe")) << "the image reader lacks it";
  // No link is made for a clip that can't play: the result is null and callers have to check it.
  EXPECT_EQ(setting_preview::preview_button("tahoe"), nullptr);
  EXPECT_EQ(setting_preview::preview_button(""), nullptr);
}

TEST(PreviewPaths, NamesTheClipInTheResources) {
  const fs::path p(setting_preview::preview_path("header").toStdString());
  EXPECT_EQ(p, paths::resource_dir() / "preview-header.webp");
  ASSERT_EQ(setting_preview::PREVIEWS().size(), 5u);
  // The table's order is fixed as well as its size.
  EXPECT_EQ(setting_preview::PREVIEWS()[3].name, "tahoe");
  EXPECT_EQ(setting_preview::find("tahoe")->title, "Tahoe look");
  EXPECT_EQ(setting_preview::find("Tahoe"), nullptr);
}

// The clips that ship, one for every preview: each plays here, repeats by itself, has frames at
// twice the view's size and stays small.
TEST(PreviewClips, TheCommittedClipsPlayAndLoop) {
  TESTS_REQUIRE(setting_preview::can_play_webp(), "Qt WebP plug-in (qt6-image-formats-plugins)");
  for (const setting_preview::Preview& p : setting_preview::PREVIEWS()) {
    SCOPED_TRACE(p.name.toStdString());
    const QString path = setting_preview::preview_path(p.name);
    // There is no probe fixture here, so this asks the real resources folder and the real Qt
    // lists.
    ASSERT_TRUE(setting_preview::available(p.name));
    EXPECT_LT(fs::file_size(path.toStdString()), 300u * 1024);
    QMovie movie(path, "webp");
    ASSERT_TRUE(movie.isValid());
    EXPECT_GT(movie.frameCount(), 1);
    // QMovie gives -1 for a clip that loops for ever; 0 would mean that it plays once.
    EXPECT_EQ(movie.loopCount(), -1) << "repeats without end";
    ASSERT_TRUE(movie.jumpToFrame(0));
    EXPECT_EQ(movie.currentImage().size(), QSize(960, 600));
  }
}

// The header's clip plays what its caption says: the full header, then the compact one with its
// chip turning, each state and a frame half-way to the next.
TEST(PreviewClips, TheHeaderClipGoesFromTheFullHeaderToTheCompactOne) {
  TESTS_REQUIRE(setting_preview::can_play_webp(), "Qt WebP plug-in (qt6-image-formats-plugins)");
  QMovie movie(setting_preview::preview_path("header"), "webp");
  ASSERT_TRUE(movie.isValid());
  // Even frames (0, 2, 4, 6) are the four states and odd ones the half-way pictures, so eight
  // frames leave four images to compare.
  EXPECT_EQ(movie.frameCount(), 8);
  QList<QImage> states;
  ASSERT_TRUE(movie.jumpToFrame(0));
  for (int i = 0; i < movie.frameCount(); ++i) {
    // Frame 0 is already current from the jump above; stepping here too would shift every state by
    // one frame.
    if (i > 0) {
      ASSERT_TRUE(movie.jumpToNextFrame()) << i;
    }
    if (i % 2 == 0) states << movie.currentImage().convertToFormat(QImage::Format_RGB32);
  }
  ASSERT_EQ(states.size(), 4);
  // The full header is taller than the compact one, so the board starts lower: the states differ
  // in their top half, and the compact ones from each other only where the chip turns.
  auto top_differs = [](const QImage& a, const QImage& b) {
    // Looks at every third pixel of the top 300 rows: 100 rows of 320, so 32000 samples at most. A
    // lightness step of 24 or less is not counted, which leaves out small compression noise.
    int n = 0;
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 960; x += 3)
        n += (qAbs(a.pixelColor(x, y).lightness() - b.pixelColor(x, y).lightness()) > 24) ? 1 : 0;
    return n;
  };
  const int full_to_compact = top_differs(states[0], states[1]);
  const int turn = top_differs(states[1], states[2]);
  EXPECT_GT(full_to_compact, 1000);
  EXPECT_GT(turn, 0) << "the chip turns";
  // A relative limit: if 2000 samples change from full to compact, the turn must change fewer than
  // 500.
  EXPECT_LT(turn, full_to_compact / 4) << "only the chip";
  EXPECT_GT(top_differs(states[2], states[3]), 0);
}

class MovieViewTest : public look_test::LookTest {};

TEST_F(MovieViewTest, SurfaceUntilAFrameThenTheFrameStretched) {
  TESTS_REQUIRE(webp_writable(), "Qt WebP plug-in (qt6-image-formats-plugins)");
  QTemporaryDir dir;
  const QString file = dir.filePath("square.webp");
  QImage square(100, 100, QImage::Format_RGB32);
  // Red on the left, blue from column 50. Stretched to 480 x 300 a column becomes 4.8 px wide, so
  // the border falls at x = 240.
  square.fill(QColor("#FF0000"));
  for (int y = 0; y < 100; ++y)
    for (int x = 50; x < 100; ++x) square.setPixelColor(x, y, QColor("#0000FF"));
  QImageWriter writer(file, "webp");
  writer.setQuality(100);
  ASSERT_TRUE(writer.write(square));

  // A movie without a file never has a frame, so this view can paint only its surface.
  QMovie empty;
  MovieView blank(&empty);
  EXPECT_EQ(blank.size(), QSize(480, 300));
  theme::apply_theme(qApp, QStringLiteral("azure"));
  QImage img = paint(blank);
  EXPECT_TRUE(near_color(img.pixelColor(240, 150), QColor(theme::current_tokens().surface), 1));
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "outside the rounded corner";
  EXPECT_EQ(img.pixelColor(479, 299).alpha(), 0);
  // The same view is painted again after the change of theme, so it must not hold on to the colour
  // it was built with.
  theme::apply_theme(qApp, QStringLiteral("ember"));
  EXPECT_TRUE(near_color(paint(blank).pixelColor(240, 150), QColor(theme::current_tokens().surface), 1));

  QMovie movie(file, "webp");
  MovieView view(&movie);
  ASSERT_TRUE(movie.jumpToFrame(0));
  img = paint(view);
  // x = 200 comes from column 41, red, and x = 280 from column 58, blue. Kept square, the picture
  // would cover only x = 90 to 390 and the check at x = 2 would fail.
  EXPECT_TRUE(near_color(img.pixelColor(200, 10), QColor("#FF0000"), 24)) << "the left half spans 240 px";
  EXPECT_TRUE(near_color(img.pixelColor(280, 290), QColor("#0000FF"), 24));
  EXPECT_TRUE(near_color(img.pixelColor(2, 150), QColor("#FF0000"), 24)) << "no letterbox";
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
  // The view's size is fixed, so a resize from outside has no effect.
  view.resize(800, 600);
  EXPECT_EQ(view.size(), QSize(480, 300));
}

// A 500 x 360 card wanted under a link: across inside the sheet it came from (or the window, where
// the sheet is too narrow), down inside the window; with no room under the link it rises only as
// far as the window's bottom needs, never over what is above the link.
TEST(PreviewPlacement, InsideTheSheetAcrossAndTheWindowDown) {
  const QSize size(500, 360);
  const QRect window(0, 30, 1126, 730);  // ends at 760
  const QRect sheet(243, 70, 640, 560);  // ends at 883
  // The card keeps 4 px from each limit. Across, -30 becomes 243 + 4 = 247 and 470 becomes 883 - 4
  // - 500 = 379. Down, the lowest top is 760 - 4 - 360 = 396, so 397 rises by one. In the 300 px
  // high window the bottom rule would give -34, so the top rule wins with 30 + 4 = 34.
  const struct {
    const char* what;
    QPoint spot;
    QRect down;
    QPoint want;
  } cases[] = {
      {"in the open", {370, 230}, window, {370, 230}},
      {"kept off the sheet's left edge", {-30, 230}, window, {247, 230}},
      {"kept off the sheet's right edge", {470, 230}, window, {883 - 4 - 500, 230}},
      {"bottom exactly at the limit stays", {370, 760 - 4 - 360}, window, {370, 760 - 4 - 360}},
      {"one past it rises only that far", {370, 760 - 4 - 359}, window, {370, 760 - 4 - 360}},
      {"taller than the room it stands at the top", {370, 731}, {0, 30, 1126, 300}, {370, 34}},
  };
  for (const auto& c : cases) EXPECT_EQ(setting_preview::_place(c.spot, size, sheet, c.down), c.want) << c.what;
  EXPECT_EQ(setting_preview::_place({-900, 5000}, size, QRect(), QRect()), QPoint(-900, 5000)) << "nothing to keep in";

  const QRect screen(0, 0, 1126, 740);
  // The first rectangle limits the card across, the second down. The window is cut to the screen:
  // from 30 to 740 leaves a height of 710.
  EXPECT_EQ(setting_preview::_bounds(sheet, window, size, screen), std::pair(sheet, QRect(0, 30, 1126, 710)));
  // The card needs 500 + 4 + 4 = 508 px across. At 507 the sheet is dropped and the cut window
  // limits both directions.
  EXPECT_EQ(setting_preview::_bounds(QRect(243, 70, 507, 560), window, size, screen).first, QRect(0, 30, 1126, 710))
      << "a sheet too narrow for the card and its margins";
  EXPECT_EQ(setting_preview::_bounds(sheet, window, size, std::nullopt), std::pair(sheet, window)) << "no screen";
  EXPECT_EQ(setting_preview::_bounds(QRect(10, 10, 30, 30), QRect(10, 10, 30, 30), size, screen), std::pair(screen, screen))
      << "a window too small for the card";
}

class PreviewLink : public PreviewProbe {
 protected:
  // The base comes first because touch() needs its folder. Of the previews only tahoe has a file
  // here, so links for other names come back null until the probe is reset.
  void SetUp() override {
    PreviewProbe::SetUp();
    touch("preview-tahoe.webp");
  }
};

TEST_F(PreviewLink, SizeNamesAndPaint) {
  QWidget window;
  PreviewButton* button = setting_preview::preview_button("tahoe", &window);
  ASSERT_NE(button, nullptr);
  QFont f = button->font();
  EXPECT_EQ(f.pixelSize(), 12);
  EXPECT_EQ(f.weight(), QFont::DemiBold);
  EXPECT_EQ(button->size(), QSize(QFontMetrics(f).horizontalAdvance("Preview") + 30, 24));
  EXPECT_EQ(button->accessibleName(), "Preview Tahoe look");
  EXPECT_EQ(button->objectName(), "settingPreviewButton");

  const QColor accent(theme::current_tokens().accent);
  QImage rest = paint(*button);
  EXPECT_TRUE(near_color(rest.pixelColor(11, 12), accent, 2)) << "the triangle";
  EXPECT_EQ(rest.pixelColor(3, 12).alpha(), 0) << "no pill at rest";
  // Sets the hover state by hand, so the test doesn't depend on where the pointer is. It is
  // cleared before the ring is checked, to keep the capsule out of that picture.
  button->setAttribute(Qt::WA_UnderMouse, true);
  QImage hover = paint(*button);
  EXPECT_TRUE(near_color(hover.pixelColor(11, 12), accent.lighter(120), 2));
  EXPECT_EQ(hover.pixelColor(3, 12).alpha(), 28) << "the capsule at alpha 28";
  button->setAttribute(Qt::WA_UnderMouse, false);
  // A widget takes the keyboard focus only in a shown, active window, so both steps come before
  // the Tab.
  window.show();
  QApplication::setActiveWindow(&window);
  app_testing::focus_by_tab(button);
  EXPECT_TRUE(near_color(paint(*button).pixelColor(button->width() / 2, 0), accent, 12)) << "the keyboard's ring";
}

TEST_F(PreviewLink, OneCardAtATimeAndAFreshOneAfterClosing) {
  QWidget window;
  window.resize(400, 200);
  PreviewButton* button = setting_preview::preview_button("tahoe", &window);
  ASSERT_NE(button, nullptr);
  button->move(300, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy opened(button, &PreviewButton::opened);
  button->click();
  ASSERT_EQ(opened.count(), 1);
  // A guarded pointer, since the card deletes itself on closing; it turns null then, which the
  // checks below use.
  QPointer<PreviewPopover> first = button->popover;
  ASSERT_TRUE(first && first->isVisible());
  EXPECT_EQ(first->parent(), &window);
  EXPECT_EQ(first->accessibleName(), "Tahoe look preview");
  EXPECT_EQ(first->caption->text(), "The glass look, then the minimal one.");
  EXPECT_EQ(first->caption->objectName(), "settingsNote");
  EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(first->view->size(), setting_preview::CLIP_SIZE);
  // While a card is visible, opening again returns that same card and doesn't emit opened().
  EXPECT_EQ(button->open_preview(), first.data());
  button->click();
  EXPECT_EQ(opened.count(), 1) << "no second card";

  QTest::keyClick(first.data(), Qt::Key_Escape);
  // Closing only queues the deletion and no event loop runs here, so it is delivered by hand;
  // without this, first would still be set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "closed cards are deleted";
  EXPECT_TRUE(button->popover.isNull());
  button->click();
  ASSERT_EQ(opened.count(), 2);
  ASSERT_TRUE(button->popover);
  EXPECT_NE(button->popover.data(), first.data());

  // Hidden but not closed: replaced by a new card.
  QPointer<PreviewPopover> hidden = button->popover;
  // Hiding doesn't trigger delete-on-close, so the button's pointer is still set. The button has
  // to go by visibility, not by the pointer alone.
  hidden->hide();
  button->click();
  EXPECT_EQ(opened.count(), 3);
  EXPECT_NE(button->popover.data(), hidden.data());
  button->popover->close();
}

// Opened from a sheet over a window, low in the sheet: within the sheet's sides, and as low as
// the window lets it rather than over the sheet's top, where its heading stands.
TEST_F(PreviewLink, ACardFromASheetStaysWithinItsSidesAndTheWindow) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  window.setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QDialog sheet(&window, Qt::FramelessWindowHint);
  // The sheet ends 50 px above the window's bottom and the link sits 60 px above the sheet's own
  // end, so there is no room for a card under it.
  sheet.setGeometry(window.geometry().center().x() - 270, window.geometry().top() + 10, 540, area.height() - 80);
  PreviewButton* button = setting_preview::preview_button("tahoe", &sheet);
  ASSERT_NE(button, nullptr);
  button->move(20, sheet.height() - 60);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  const QRect card = button->open_preview()->geometry();
  EXPECT_GE(card.left(), sheet.geometry().left() + 4);
  EXPECT_LE(card.right() + 4, sheet.geometry().right());
  // The card may pass the sheet's lower edge, here by 46 px, and stops 4 px short of the window's.
  // Both bottoms are inclusive, so the difference is exactly the margin.
  EXPECT_EQ(card.bottom() + 4, window.geometry().bottom());
  button->popover->close();
}

TEST_F(PreviewLink, HidingStopsTheClip) {
  TESTS_REQUIRE(setting_preview::can_play_webp(), "Qt WebP plug-in (qt6-image-formats-plugins)");
  // Back to the real folder and formats: the fixture's folder has no cards clip, and its tahoe
  // file holds no frames to run.
  setting_preview::_reset_probe();
  QWidget window;
  PreviewButton* button = setting_preview::preview_button("cards", &window);
  ASSERT_NE(button, nullptr) << "the cards clip ships";
  window.show();
  PreviewPopover* card = button->open_preview();
  EXPECT_EQ(card->movie->state(), QMovie::Running);
  EXPECT_EQ(card->movie->cacheMode(), QMovie::CacheNone);
  // Hidden without closing, so the card and its movie still exist and the stop can be seen on the
  // movie itself.
  card->hide();
  EXPECT_EQ(card->movie->state(), QMovie::NotRunning);
  card->close();
}

TEST(PreviewPopoverName, AnUnknownNameOpensNoFile) {
  // Built directly, without the button's check for availability. The card has to look the name up
  // itself and leave movie and caption empty when it isn't in the table, rather than make a path
  // from it.
  PreviewPopover card("../../etc/passwd");
  EXPECT_TRUE(card.movie->fileName().isEmpty());
  EXPECT_TRUE(card.caption->text().isEmpty());
}

}  // namespace
