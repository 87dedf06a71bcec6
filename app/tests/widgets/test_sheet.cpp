// Dialogs as sheets: what as_sheet sets, which sheet a new one belongs to, the heading decision,
// where a sheet is placed (and kept on the screen), and the panel painted under a sheet or a
// popup in each look.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/sheet.h"
#include "widgets/sheet_messages.h"

using look_test::near_color;
using widget_test::paint;

namespace {

// Builds small dialogs under a host, turns them into sheets with as_sheet, then shows or paints
// them and reads back geometry, dynamic properties, child labels and pixels. The heading and the
// placement are worked out when a dialog is shown, so the tests set title, layout and size after
// as_sheet but before showing, and show again to see what is kept or redone. Two properties carry
// results out of the sheet code: "sheetHeading" holds the heading decision, and "sheetLook" names
// the look last painted. The placement arithmetic is also tested alone, through sheet_geometry,
// with no window involved.
class Sheet : public look_test::LookTest {
 protected:
  // Shows and hides the dialog, as one opening does.
  static void open_once(QDialog& d) {
    d.show();
    QCoreApplication::processEvents();
    d.hide();
  }
  // Parent for the test dialogs. As a fixture member it outlives the dialogs on a test's stack, so
  // they leave its child list before it is destroyed and are not deleted twice.
  QWidget host_;
};

// A child that paints itself red, to show what lies on top of the panel.
class RedBlock : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// Finds headings by object name, at any depth below the dialog.
int heading_count(const QDialog& d) {
  return static_cast<int>(d.findChildren<QLabel*>(QStringLiteral("sheetHeading")).size());
}

TEST_F(Sheet, WithoutAParentStaysAnOrdinaryDialog) {
  QDialog d;
  sheet::as_sheet(&d);
  d.setWindowTitle(QStringLiteral("Rename"));
  // With a title and a box layout a sheet would get a heading, so the missing parent is what keeps
  // it away here.
  new QVBoxLayout(&d);
  EXPECT_FALSE(d.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(d.property("sheet").isValid());
  EXPECT_EQ(sheet::attachment(&d), nullptr);
  open_once(d);
  EXPECT_FALSE(d.property("sheetHeading").isValid());
  EXPECT_EQ(heading_count(d), 0);
}

TEST_F(Sheet, AsSheetMakesAFramelessTranslucentSheet) {
  QDialog d(&host_);
  sheet::as_sheet(&d);
  EXPECT_TRUE(d.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(d.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(d.testAttribute(Qt::WA_StyledBackground));
  EXPECT_EQ(d.property("sheet"), QVariant(true));
  EXPECT_NE(sheet::attachment(&d), nullptr);
}

// One label in a box-layout dialog titled "Rename list"; what the heading decision records.
struct HeadingCase {
  const char* name;
  const char* label_text;
  const char* label_style;
  int pixel_size;  // 0: the inherited font
  int point_size;  // 0: the inherited font
  bool heading_added;
};

// Asked for over a window that a shown sheet covers, a sheet or message belongs to the topmost
// sheet over it; a hidden or modeless dialog covers nothing, and another window keeps its own.
TEST_F(Sheet, ANewSheetBelongsToTheTopmostSheetOverItsWindow) {
  QWidget window;
  auto* page = new QWidget(&window);
  window.show();
  QWidget other;
  other.show();
  EXPECT_EQ(sheet::owner(nullptr), nullptr);

  QDialog first(page);
  sheet::as_sheet(&first);
  // Set before show(), because Qt does not apply a changed modality to a window that is already
  // visible.
  first.setWindowModality(Qt::WindowModal);
  // With nothing covering the window, owner() hands back the very widget it was given, not that
  // widget's window.
  EXPECT_EQ(sheet::owner(page), page) << "a sheet not shown covers nothing";
  first.show();
  auto* field = new QWidget(&first);
  EXPECT_EQ(sheet::owner(page), &first);
  EXPECT_EQ(sheet::owner(&window), &first);
  EXPECT_EQ(sheet::owner(field), field) << "asked for inside the topmost sheet: that sheet already";
  EXPECT_EQ(sheet::owner(&other), &other);

  // Stays visible to the end of the test, so the later lookups also prove that it is passed over.
  QDialog modeless(&window);
  modeless.show();
  QDialog second(&first);
  sheet::as_sheet(&second);
  second.setWindowModality(Qt::ApplicationModal);
  second.show();
  // The search climbs the whole stack: page's window is covered by first, and first by second.
  // Even field, inside first, now yields second.
  EXPECT_EQ(sheet::owner(page), &second);
  EXPECT_EQ(sheet::owner(field), &second);
  second.hide();
  EXPECT_EQ(sheet::owner(page), &first);

  // Shown, a sheet asked for over the page is transient for the topmost sheet and covers it; the
  // one who made it still owns it.
  QDialog late(page);
  sheet::as_sheet(&late);
  late.setWindowModality(Qt::ApplicationModal);
  late.show();
  EXPECT_EQ(late.parentWidget(), page);
  // The transient parent is a window-level link that keeps late above first on the screen. It is
  // set apart from the QWidget parent, which stays page and still governs lifetime.
  EXPECT_EQ(late.windowHandle()->transientParent(), first.windowHandle());
  EXPECT_TRUE(late.geometry().contains(first.geometry()));
  EXPECT_EQ(sheet::owner(page), &late) << "over the page, the newest sheet is on top";
  late.hide();
  // The caller holds the box. Declared after window, it is destroyed first, so a parent in that
  // window cannot delete it a second time.
  std::unique_ptr<QMessageBox> box(
      sheet::message_box(page, QMessageBox::Information, QStringLiteral("Imports"), QStringLiteral("Added.")));
  box->show();
  EXPECT_EQ(box->windowHandle()->transientParent(), first.windowHandle());
}

TEST_F(Sheet, HeadingDecisionTable) {
  // A last field of false means that the label already serves as the heading. Either its text
  // contains the trimmed title, or its size is large enough: 18 px counts and 17 px does not. A
  // font-size in the style is matched in lower case, and the 100 px one is not accepted. A font
  // set in points reports a pixel size of -1, so 30 pt does not count.
  const HeadingCase cases[] = {
      {"the title inside a label", "Rename list \"Work\"", "", 0, 0, false},
      {"a 22 px style", "Choose a list", "font-size: 22px; font-weight: 700;", 0, 0, false},
      {"a 17 px style", "Choose a list", "font-size: 17px", 0, 0, true},
      {"a 100 px style", "Choose a list", "font-size: 100px", 0, 0, true},
      {"upper-case is not the rule", "Choose a list", "FONT-SIZE: 22px", 0, 0, true},
      {"an 18 px font", "Choose a list", "", 18, 0, false},
      {"a 17 px font", "Choose a list", "", 17, 0, true},
      {"a style without a font leaves the font to count", "Choose a list", "color: #ffffff;", 20, 0, false},
      {"a point-sized font never counts", "Choose a list", "", 0, 30, true},
      {"an empty label never counts", "   ", "font-size: 22px", 0, 0, true},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog d(&host_);
    sheet::as_sheet(&d);
    // The padding shows that the title is trimmed, both when it is looked for in a label and when
    // it becomes the heading's text.
    d.setWindowTitle(QStringLiteral("  Rename list "));
    auto* layout = new QVBoxLayout(&d);
    auto* label = new QLabel(QString::fromUtf8(c.label_text));
    label->setStyleSheet(QString::fromUtf8(c.label_style));
    QFont f = label->font();
    if (c.pixel_size) f.setPixelSize(c.pixel_size);
    if (c.point_size) f.setPointSize(c.point_size);
    label->setFont(f);
    layout->addWidget(label);
    open_once(d);
    // The property is written for both outcomes. False means looked at and not needed, while an
    // invalid property means still undecided.
    EXPECT_EQ(d.property("sheetHeading"), QVariant(c.heading_added));
    ASSERT_EQ(heading_count(d), c.heading_added ? 1 : 0);
    if (c.heading_added) {
      // The heading goes in at index 0, above what the layout already held.
      auto* heading = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
      ASSERT_NE(heading, nullptr);
      EXPECT_EQ(heading->objectName(), QStringLiteral("sheetHeading"));
      EXPECT_EQ(heading->text(), QStringLiteral("Rename list"));
      EXPECT_EQ(heading->textFormat(), Qt::PlainText);
      EXPECT_EQ(heading->indent(), 0) << "aligned with the body text";
    }
  }
}

TEST_F(Sheet, HeadingIsDecidedOnceAndOnlyWhenItCanBe) {
  // Shown twice: one heading.
  QDialog twice(&host_);
  sheet::as_sheet(&twice);
  // Markup in a title, which may hold a name typed by the user, has to appear literally, hence the
  // plain text format checked below.
  twice.setWindowTitle(QStringLiteral("<b>New list</b>"));
  new QVBoxLayout(&twice);
  open_once(twice);
  open_once(twice);
  EXPECT_EQ(heading_count(twice), 1);
  EXPECT_EQ(twice.findChild<QLabel*>(QStringLiteral("sheetHeading"))->textFormat(), Qt::PlainText);

  // A blank title records nothing, so a title set later still brings the heading.
  QDialog blank(&host_);
  sheet::as_sheet(&blank);
  blank.setWindowTitle(QStringLiteral("   "));
  new QVBoxLayout(&blank);
  open_once(blank);
  EXPECT_FALSE(blank.property("sheetHeading").isValid());
  blank.setWindowTitle(QStringLiteral("Later"));
  open_once(blank);
  EXPECT_EQ(blank.property("sheetHeading"), QVariant(true));

  // A grid layout cannot take a heading: nothing recorded, no label made, tried at each show.
  QDialog grid(&host_);
  sheet::as_sheet(&grid);
  grid.setWindowTitle(QStringLiteral("Pick"));
  auto* g = new QGridLayout(&grid);
  g->addWidget(new QLabel(QStringLiteral("body")), 0, 0);
  // Counts all labels rather than headings, so a label that was created and then left without a
  // place in the grid would be noticed too.
  const auto labels_before = grid.findChildren<QLabel*>().size();
  open_once(grid);
  open_once(grid);
  EXPECT_FALSE(grid.property("sheetHeading").isValid());
  EXPECT_EQ(grid.findChildren<QLabel*>().size(), labels_before);

  // No layout: decided, no heading.
  QDialog bare(&host_);
  sheet::as_sheet(&bare);
  bare.setWindowTitle(QStringLiteral("Bare"));
  open_once(bare);
  EXPECT_EQ(bare.property("sheetHeading"), QVariant(false));

  // A box that says its title in its text names itself.
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete your account?"), QStringLiteral("Delete your account?"),
                  QMessageBox::Ok, &host_);
  sheet::as_sheet(&box);
  open_once(box);
  // False is recorded here, unlike for the grid above: a label that already says the title settles
  // the matter.
  EXPECT_EQ(box.property("sheetHeading"), QVariant(false));
  EXPECT_EQ(heading_count(box), 0);
}

TEST_F(Sheet, AnAddedHeadingGrowsTheDialogNotSqueezesIt) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));  // the style sheet sizes the heading and the field
  host_.show();
  QDialog d(&host_);
  sheet::as_sheet(&d);
  d.setWindowTitle(QStringLiteral("Rename list"));
  // With the width fixed, the wrapped body needs a height that depends on that width, and room for
  // the heading can come only from a taller dialog.
  d.setFixedWidth(380);
  auto* layout = new QVBoxLayout(&d);
  auto* body = new QLabel(QStringLiteral("A list's name shows in the sidebar and on its cards."));
  body->setWordWrap(true);
  layout->addWidget(body);
  auto* field = new QLineEdit(QStringLiteral("Reading list"));
  layout->addWidget(field);
  d.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(heading_count(d), 1);
  EXPECT_EQ(d.width(), 380);
  // Had the dialog kept its old height, the layout would have taken the heading's room from the
  // field and the body.
  EXPECT_EQ(field->height(), field->sizeHint().height());
  EXPECT_GE(body->height(), body->heightForWidth(body->width()));
}

TEST_F(Sheet, PositionTable) {
  const QRect screen(0, 0, 1920, 1080);
  struct Case {
    const char* name;
    QRect host;
    int bars;
    QSize size;
    // The height below which the sheet is not shrunk. Equal to the height in size, it stands for a
    // fixed height, which can only be moved.
    int least;
    QRect available;
    QRect want;
  };
  // The sheet is centred across the host, 10 px below its bars: x = 100 + (1000 - 401) / 2 = 399,
  // y = 50 + 32 + 10 = 92. Its bottom limit is the nearer of the screen's bottom and 10 px above
  // the host's. Too tall, it shrinks first, as far as least, and then rises: at y = 938 only 142
  // px remain, so with least 200 it becomes 200 high at y = 880. Rising stops at the host's top,
  // and the screen's top left wins last.
  const Case cases[] = {
      {"centred across the host", {100, 50, 1000, 700}, 0, {401, 300}, 300, screen, {399, 60, 401, 300}},
      {"wider than the host starts at its left", {100, 50, 1000, 700}, 0, {1200, 300}, 300, screen, {100, 60, 1200, 300}},
      {"under the host's own bars", {100, 50, 1000, 700}, 32, {401, 300}, 300, screen, {399, 92, 401, 300}},
      {"host off the right edge", {1500, 50, 1000, 700}, 0, {401, 300}, 300, screen, {1519, 60, 401, 300}},
      {"host off the left edge", {-800, 50, 1000, 700}, 0, {401, 300}, 300, screen, {0, 60, 401, 300}},
      {"low on the screen, shorter under the bars", {100, 800, 1000, 700}, 28, {401, 300}, 120, screen,
       {399, 838, 401, 242}},
      {"low on the screen, never below its least height", {100, 900, 1000, 700}, 28, {401, 300}, 200, screen,
       {399, 880, 401, 200}},
      {"a fixed height rises whole", {100, 900, 1000, 700}, 0, {401, 300}, 300, screen, {399, 780, 401, 300}},
      {"host above the screen", {100, -400, 1000, 700}, 0, {401, 300}, 300, screen, {399, 0, 401, 300}},
      {"larger than the screen keeps its top left in view", {100, 50, 1000, 700}, 0, {2400, 1300}, 1300, screen,
       {0, 0, 2400, 1300}},
      {"taller than the window gives up height to 10 px above its bottom", {100, 50, 1000, 700}, 25, {401, 1300}, 400,
       screen, {399, 85, 401, 655}},
      // The Plan sheet in windows of 1126 x 760, 1040 x 700 and 1600 x 940 under a 40 px menu bar.
      {"a scrolling sheet is given the room under the bars", {237, 100, 1126, 760}, 40, {600, 716}, 200, screen,
       {500, 150, 600, 700}},
      {"and at the least window", {280, 100, 1040, 700}, 40, {600, 716}, 200, screen, {500, 150, 600, 640}},
      {"and keeps its height where there is room", {160, 40, 1600, 940}, 40, {600, 716}, 200, screen,
       {660, 90, 600, 716}},
      {"a fixed height taller than the room rises over the bars, not out of the window", {100, 50, 1000, 700}, 32,
       {401, 670}, 670, screen, {399, 70, 401, 670}},
      {"and no higher than the window's top", {100, 50, 1000, 700}, 32, {401, 720}, 720, screen,
       {399, 50, 401, 720}},
      {"a window low on the screen: the screen's bottom is the room's", {100, 600, 1000, 700}, 30, {401, 400}, 200,
       screen, {399, 640, 401, 400}},
      {"a screen with a panel on top", {100, 0, 1000, 700}, 0, {401, 300}, 300, {0, 28, 1920, 1052},
       {399, 28, 401, 300}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sheet::sheet_geometry(c.host, c.bars, c.size, c.least, c.available), c.want) << c.name;
}

TEST_F(Sheet, ShowPlacesUnderTheHostsBarsEveryTime) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GE(avail.width(), 640);
  ASSERT_GE(avail.height(), 480);
  QWidget window;
  // The sheet code reads the height of the host's bars from this property; with the 10 px gap it
  // gives the 42 used below.
  window.setProperty("title_bar_height", 32);
  window.setGeometry(avail.left() + 20, avail.top() + 30, 600, 400);
  auto* inner = new QWidget(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The parent is a child widget, yet the placement is measured from its window.
  QDialog d(inner);
  sheet::as_sheet(&d);
  d.setFixedSize(301, 120);
  d.show();
  QCoreApplication::processEvents();
  // Read back rather than assumed, since a window system may put the window elsewhere than asked.
  // Across, (600 - 301) / 2 = 149.
  const QRect g = window.geometry();
  EXPECT_EQ(d.pos(), QPoint(g.x() + 149, g.y() + 42));
  d.hide();

  window.move(avail.left() + 40, avail.top() + 10);
  QCoreApplication::processEvents();
  d.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(d.pos(), QPoint(window.geometry().x() + 149, window.geometry().y() + 42));
  d.hide();

  // Placed shorter in a short window, it gets its height back where there is room again: in a
  // taller window, and where the window runs off the screen, down to the screen's edge.
  QDialog tall(inner);
  sheet::as_sheet(&tall);
  // A minimum far below the height asked for is what lets the sheet be shortened.
  tall.setMinimumHeight(100);
  tall.resize(301, avail.height() - 100);
  open_once(tall);
  EXPECT_EQ(tall.height(), 400 - 42 - 10) << "down to 10 px above the window's bottom edge";
  EXPECT_EQ(tall.geometry().bottom(), window.geometry().bottom() - 10);
  window.resize(600, avail.height() - 20);
  window.move(avail.left() + 40, avail.top() + 200);
  QCoreApplication::processEvents();
  open_once(tall);
  // QRect::bottom() is the last row inside the rectangle, so the edge is one more.
  EXPECT_EQ(tall.height(), avail.bottom() + 1 - (window.geometry().y() + 42));
  window.move(avail.left() + 40, avail.top());
  QCoreApplication::processEvents();
  open_once(tall);
  // The room is now avail.height() - 72, more than the sheet wants. It returns to the height set
  // by resize(), so the shortened heights of earlier openings did not replace that wish.
  EXPECT_EQ(tall.height(), avail.height() - 100);
  window.resize(600, 400);
  window.move(avail.left() + 40, avail.top() + 10);
  QCoreApplication::processEvents();
  d.show();
  QCoreApplication::processEvents();

  // Over another sheet: it covers that sheet from its top edge, as far as its largest size lets it.
  QDialog over(&d);
  sheet::as_sheet(&over);
  over.setFixedSize(101, 60);
  over.show();
  QCoreApplication::processEvents();
  // Centred on d: (301 - 101) / 2 = 100. No 10 px gap is added over a sheet.
  EXPECT_EQ(over.geometry(), QRect(d.x() + 100, d.y(), 101, 60));
  over.hide();
  // setFixedSize() set both the minimum and the maximum, so both must be lifted before the sheet
  // can grow to cover d.
  over.setMinimumSize(0, 0);
  over.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  over.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(over.geometry(), d.geometry());
}

TEST_F(Sheet, FlatAndGlassFinishesFollowTheLook) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QDialog d(&host_);
  sheet::as_sheet(&d);
  d.resize(200, 200);

  theme::set_tahoe(false);
  EXPECT_EQ(sheet::sheet_look(), sheet::LOOK_FLAT);
  EXPECT_EQ(sheet::sheet_radius(&d), 16.0);
  QImage img = paint(d);
  EXPECT_EQ(d.property("sheetLook").toString(), sheet::LOOK_FLAT);
  EXPECT_TRUE(near_color(img.pixelColor(100, 100), controls::_color(t.bg_elevated), 1));
  EXPECT_TRUE(near_color(img.pixelColor(100, 0), controls::_color(t.line_strong), 2));
  // One pixel tells the two radii apart. From the centre of a 16 px corner it lies about 15 px
  // away, inside the curve; from that of a 20 px corner about 20.5 px, just outside.
  EXPECT_GT(img.pixelColor(5, 5).alpha(), 200) << "inside a 16 px corner";
  EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);

  theme::set_tahoe(true);
  EXPECT_EQ(sheet::sheet_look(), sheet::LOOK_GLASS);
  EXPECT_EQ(sheet::sheet_radius(&d), 20.0);
  img = paint(d);
  EXPECT_EQ(d.property("sheetLook").toString(), sheet::LOOK_GLASS);
  EXPECT_LT(img.pixelColor(5, 5).alpha(), 40) << "outside a 20 px corner";
  EXPECT_EQ(img.pixelColor(100, 100).alpha(), 255) << "the base stays opaque";
  EXPECT_FALSE(near_color(img.pixelColor(100, 100), controls::_color(t.bg_elevated), 1)) << "the tint wash";
  EXPECT_FALSE(near_color(img.pixelColor(100, 0), controls::_color(t.line_strong), 2));

  const QRectF r(0.5, 0.5, 199, 199);
  // The light takes 22% of the height, 0.22 * 199 = 43.78, up to a limit of 90: a height of 420
  // would give 92.4.
  EXPECT_NEAR(sheet::glass_light_height(r), 43.78, 1e-9);
  EXPECT_EQ(sheet::glass_light_height(QRectF(0.5, 0.5, 499, 420)), 90.0);
  // For this rectangle the rim runs from x = 12.5 to 187.5, clear of most of the corner curves,
  // and from y = 1.0 to 2.2.
  const QRectF rim = sheet::glass_rim(r, 20.0);
  EXPECT_NEAR(rim.left() - r.left(), 12.0, 1e-9);
  EXPECT_NEAR(r.right() - rim.right(), 12.0, 1e-9);
  EXPECT_NEAR(rim.top() - r.top(), 0.5, 1e-9);
  EXPECT_NEAR(rim.height(), 1.2, 1e-9);
}

TEST_F(Sheet, PopupsStayFlatAndChildrenPaintOverThePanel) {
  theme::set_tahoe(true);
  const theme::ThemeTokens& t = theme::current_tokens();
  QWidget popup;
  popup.resize(120, 80);
  // An explicit radius on a widget without the "sheet" property makes a popup: flat even while
  // glass is on, and with no look recorded.
  sheet::make_solid(&popup, 10.0);
  auto* child = new RedBlock(&popup);
  child->setGeometry(60, 40, 20, 20);

  const QImage img = paint(popup);
  EXPECT_FALSE(popup.property("sheetLook").isValid());
  EXPECT_TRUE(near_color(img.pixelColor(30, 40), controls::_color(t.bg_elevated), 1)) << "flat, no wash";
  EXPECT_GT(img.pixelColor(3, 3).alpha(), 200) << "inside a 10 px corner";
  EXPECT_EQ(img.pixelColor(70, 50), QColor(Qt::red));

  // A card marked as a sheet, made solid with no radius, paints exactly as a sheet would.
  QWidget card;
  card.resize(120, 80);
  // The property selects the sheet painting, and std::nullopt leaves the radius to the current
  // look, 20 px for glass.
  card.setProperty("sheet", true);
  sheet::make_solid(&card, std::nullopt);
  paint(card);
  EXPECT_EQ(card.property("sheetLook").toString(), sheet::LOOK_GLASS);
  EXPECT_EQ(sheet::sheet_radius(&card), 20.0);

  const QColor c(10, 20, 30, 77);
  // The alpha is clamped to 0..255, and the result is a new colour: c keeps its 77.
  EXPECT_EQ(sheet::_tinted(c, 300).alpha(), 255);
  EXPECT_EQ(sheet::_tinted(c, -5).alpha(), 0);
  EXPECT_EQ(c.alpha(), 77);
}

}  // namespace
