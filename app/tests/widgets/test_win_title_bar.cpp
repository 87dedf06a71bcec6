// The Windows title bar and its caption buttons, offscreen: the buttons' pictures probed over a
// known fill, the bar's layout, its caption test, the commands its buttons post, and what it
// does on the window's state, icon and activation changes and on a theme change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QtTest/QTest>

#include <stdexcept>
#include <tuple>
#include <vector>

#include "look/theme.h"
#include "platform/win_frame.h"
#include "widgets/controls.h"
#include "widgets/win_title_bar.h"

namespace {

using win_title_bar::CaptionButton;
using win_title_bar::CaptionLook;
using win_title_bar::TitleBar;

// Fixed to one theme and handed to paint_caption() as an argument, so the pictures do not depend
// on the theme the application has at the moment.
const theme::ThemeTokens& tokens() { return *theme::find_theme(QStringLiteral("moonlight")); }

// Opaque and known: a pixel that nothing touched compares equal to it exactly, and the result of a
// translucent wash can be worked out from it.
const QColor FILL(10, 20, 30);

QImage painted(const CaptionLook& look) {
  QImage image(46, 34, QImage::Format_ARGB32);
  image.fill(FILL);
  QPainter painter(&image);
  win_title_bar::paint_caption(painter, QRectF(0, 0, 46, 34), look, tokens());
  painter.end();
  return image;
}

bool near(QColor a, QColor b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// `over` laid on the fill at its own alpha.
QColor over_fill(QColor over) {
  // Ordinary source-over on an opaque ground: white at alpha 51 gives a = 0.2, so red is 255 × 0.2
  // + 10 × 0.8 = 59, and green and blue are 67 and 75.
  const double a = over.alphaF();
  return QColor::fromRgbF(over.redF() * a + FILL.redF() * (1 - a), over.greenF() * a + FILL.greenF() * (1 - a),
                          over.blueF() * a + FILL.blueF() * (1 - a));
}

// Whether the glyph around the centre is drawn in `glyph` over `ground`: its most covered pixel
// lies on the way from the ground to that colour, in every channel alike, and well along it.
bool drawn_in(const QImage& image, QColor ground, QColor glyph) {
  // The loops scan 13 × 13 pixels around (23, 17). For each pixel t says how far it has moved from
  // the ground to the glyph colour: ground 10, glyph 210 and pixel 110 give 0.5.
  double best = 0;
  bool consistent = true;
  for (int y = 11; y <= 23; ++y)
    for (int x = 17; x <= 29; ++x) {
      const QColor p = image.pixelColor(x, y);
      double t_sum = 0;
      int n = 0;
      std::vector<double> ts;
      for (const auto& [pc, gc, cc] : {std::tuple{p.red(), ground.red(), glyph.red()},
                                       std::tuple{p.green(), ground.green(), glyph.green()},
                                       std::tuple{p.blue(), ground.blue(), glyph.blue()}}) {
        // A channel where the two colours hardly differ says little: over a distance of 10, a
        // rounding error of 1 already shifts the quotient by 0.1. Skipping it also prevents a
        // division by zero.
        if (std::abs(cc - gc) < 24) continue;
        ts.push_back(double(pc - gc) / double(cc - gc));
        t_sum += ts.back();
        ++n;
      }
      if (n == 0) continue;
      const double t = t_sum / n;
      if (t > best) {
        best = t;
        // Starts afresh for each new best pixel, so the verdict is about that one pixel and not
        // about weaker ones seen before it.
        consistent = true;
        for (double one : ts) consistent = consistent && std::abs(one - t) < 0.12;
      }
    }
  // The lower bound stays well below 1 because an antialiased line may cover its pixels by half,
  // as the minimize line does; the upper one turns down a colour beyond the glyph's. If no channel
  // could be compared, best is still 0 and the answer is false.
  return best > 0.35 && best < 1.15 && consistent;
}

TEST(CaptionButton, AFixedButtonOfThreeKindsThatTakesNoFocus) {
  for (const auto& [kind, tip] : {std::pair{"min", "Minimize"}, std::pair{"max", "Maximize"}, std::pair{"close", "Close"}}) {
    SCOPED_TRACE(kind);
    CaptionButton button(QString::fromUtf8(kind));
    EXPECT_EQ(button.sizeHint(), QSize(46, 34));
    EXPECT_EQ(button.minimumSize(), QSize(46, 34));
    EXPECT_EQ(button.maximumSize(), QSize(46, 34));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(button.toolTip(), tip);
    EXPECT_FALSE(button.maximized);
    EXPECT_FALSE(button.isCheckable());
  }
  EXPECT_THROW(CaptionButton(QStringLiteral("help")), std::out_of_range);
}

TEST(CaptionButton, TheGlyphsSitOnTheCentre) {
  const QColor text = controls::_color(tokens().text);
  const QImage min = painted({"min"});
  // The line at y 17 covers half of rows 16 and 17, from x 17.5 to 28.5 with its square caps.
  EXPECT_NE(min.pixelColor(23, 17), FILL);
  EXPECT_NE(min.pixelColor(18, 16), FILL);
  EXPECT_NE(min.pixelColor(28, 17), FILL);
  EXPECT_EQ(min.pixelColor(16, 17), FILL);
  EXPECT_EQ(min.pixelColor(30, 17), FILL);
  EXPECT_EQ(min.pixelColor(23, 14), FILL);
  EXPECT_EQ(min.pixelColor(1, 1), FILL) << "no fill at rest";
  // Half coverage by the line looks like the text colour at alpha 127.5 over the fill; the wider
  // tolerance leaves room for how the painter rounds coverage.
  EXPECT_TRUE(near(min.pixelColor(23, 17), over_fill(controls::rgba(text, 255 / 2.0)), 12));

  const QImage square = painted({"max"});
  const QImage restore = painted({"max", true});
  EXPECT_NE(square.pixelColor(27, 12), FILL) << "the square's rounded corner";
  EXPECT_EQ(restore.pixelColor(27, 12), FILL) << "the back window's open corner";
  EXPECT_EQ(square.pixelColor(23, 14), FILL) << "inside the square";
  EXPECT_NE(restore.pixelColor(23, 14), FILL) << "the front window's top";
  EXPECT_NE(restore.pixelColor(28, 17), FILL) << "the back window's right side";

  const QImage close = painted({"close"});
  EXPECT_NE(close.pixelColor(23, 17), FILL);
  EXPECT_NE(close.pixelColor(19, 13), FILL);
  EXPECT_EQ(close.pixelColor(23, 12), FILL);
}

TEST(CaptionButton, TheCloseButtonsRedAndTheOthersWashes) {
  const QColor text = controls::_color(tokens().text);
  const QColor dim = controls::_color(tokens().text_dim);
  struct Case {
    const char* name;
    // The values stand in the order kind, maximized, hovered, pressed, window active.
    CaptionLook look;
    QColor corner;  // the fill at (1, 1)
    QColor glyph;   // the colour the glyph is drawn in
  };
  // White on red holds for the close button when hovered or pressed, even in an inactive window,
  // while elsewhere the window's activity picks text or dim. A press wins over a hover: with both
  // set, the wash is the one of alpha 36 and not 22.
  const Case cases[] = {
      {"close hovered", {"close", false, true, false, true}, QColor("#C42B1C"), Qt::white},
      {"close pressed", {"close", false, false, true, true}, QColor("#B2271A"), Qt::white},
      {"close hovered, window inactive", {"close", false, true, false, false}, QColor("#C42B1C"), Qt::white},
      {"close at rest", {"close", false, false, false, true}, FILL, text},
      {"min hovered", {"min", false, true, false, true}, over_fill(controls::rgba(text, 22)), text},
      {"min pressed", {"min", false, true, true, true}, over_fill(controls::rgba(text, 36)), text},
      {"max hovered, window inactive", {"max", false, true, false, false}, over_fill(controls::rgba(text, 22)), dim},
      {"min at rest, window inactive", {"min", false, false, false, false}, FILL, dim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = painted(c.look);
    EXPECT_TRUE(near(image.pixelColor(1, 1), c.corner)) << image.pixelColor(1, 1).name().toStdString();
    EXPECT_TRUE(drawn_in(image, image.pixelColor(1, 1), c.glyph));
    if (c.glyph != Qt::white)
      EXPECT_FALSE(drawn_in(image, image.pixelColor(1, 1), c.glyph == text ? dim : text)) << "told apart";
  }
}

TEST(CaptionButton, AClickKeepsTheFocusWhereItWas) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* button = new CaptionButton(QStringLiteral("min"), &window);
  button->move(100, 0);
  window.show();
  // hasFocus() is true only in the active window, so the window is activated before the field is
  // given the focus.
  QApplication::setActiveWindow(&window);
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  int clicks = 0;
  QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
  QTest::mouseClick(button, Qt::LeftButton);
  // Proves that the click arrived; without it the focus check would pass on a button that was
  // never hit.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(field->hasFocus());
}

// Puts a bar on top of a 1040 px wide window and records the commands it posts instead of sending
// them on, so a click can be checked without the window changing state.
class TitleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1040, 600);
    menus = new QMenuBar;
    file = menus->addMenu(QStringLiteral("File"))->menuAction();
    menus->addMenu(QStringLiteral("Edit"));
    bar = new TitleBar(&window, menus, [this](int command) { posted.push_back(command); });
    bar->setGeometry(0, 0, 1040, win_frame::BAR_HEIGHT);
    window.show();
    bar->layout()->activate();
  }
  QWidget window;
  QMenuBar* menus = nullptr;
  QAction* file = nullptr;
  TitleBar* bar = nullptr;
  std::vector<int> posted;
};

TEST_F(TitleBarTest, TheButtonsStandAtTheRightFourApartAndTheCloseButtonFlush) {
  EXPECT_EQ(bar->objectName(), "winTitleBar");
  EXPECT_EQ(bar->height(), 34);
  EXPECT_TRUE(bar->testAttribute(Qt::WA_StyledBackground));
  EXPECT_EQ(bar->close_button->geometry().right() + 1, 1040);
  // right() is x + width − 1. With 46 px buttons the close button starts at 994, the maximize
  // button at 944 and the minimize button at 894.
  EXPECT_EQ(bar->max_button->geometry().right() + 1 + 4, bar->close_button->x());
  EXPECT_EQ(bar->min_button->geometry().right() + 1 + 4, bar->max_button->x());
  EXPECT_EQ(bar->close_button->height(), 34);
  // A 20 px icon centred in 34 px leaves 7 above it; it ends at x 30, and the menu bar follows 4
  // px later at 34.
  EXPECT_EQ(bar->icon->geometry(), QRect(10, 7, 20, 20));
  EXPECT_EQ(bar->menu_bar->parentWidget(), bar);
  EXPECT_EQ(bar->menu_bar->x(), 34);
  EXPECT_TRUE(bar->icon->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(TitleBarTest, TheEmptyPartsAreTheCaption) {
  // actionGeometry() is relative to the menu bar, while is_caption() takes points of the title
  // bar, so the offset is added.
  const QRect title = bar->menu_bar->actionGeometry(file).translated(bar->menu_bar->pos());
  const QRect last = bar->menu_bar->actionGeometry(bar->menu_bar->actions().back()).translated(bar->menu_bar->pos());
  const QRect menus = bar->menu_bar->geometry();
  const QRect min = bar->min_button->geometry();
  struct Case {
    const char* name;
    QPoint point;
    bool caption;
  };
  // Rows run from 0 to 33, so y 34 is already outside. The point above the menu bar depends on the
  // layout: if the menu bar starts at 0, the point has y −1 and is no caption. The gap is probed
  // at x 941, within 940 to 943.
  const Case cases[] = {
      {"left of the bar", {-1, 17}, false},
      {"below the bar", {500, 34}, false},
      {"the left margin", {5, 17}, true},
      {"the icon", {20, 17}, true},
      {"above the icon", {20, 2}, true},
      {"a menu title", title.center(), false},
      {"beside the titles, in the menu bar", {last.right() + 12, last.center().y()}, true},
      {"above the menu bar", {title.center().x(), menus.top() - 1}, menus.top() > 0},
      {"the stretch", {600, 17}, true},
      {"a caption button", min.center(), false},
      {"the gap between two buttons", {min.right() + 2, 17}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bar->is_caption(c.point), c.caption);
  }
}

TEST_F(TitleBarTest, TheButtonsPostCommandsByTheWindowsStateAtTheClick) {
  bar->min_button->click();
  bar->max_button->maximized = true;  // the flag alone decides nothing
  bar->max_button->click();
  bar->close_button->click();
  EXPECT_EQ(posted, (std::vector<int>{win_frame::SC_MINIMIZE, win_frame::SC_MAXIMIZE, win_frame::SC_CLOSE}));
  posted.clear();
  // The callback merely recorded the command, so the test maximizes the window itself; the bar has
  // to pick this up from the window's event.
  window.setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(window.isMaximized());
  EXPECT_TRUE(bar->max_button->maximized) << "a state change from elsewhere";
  EXPECT_EQ(bar->max_button->toolTip(), "Restore");
  bar->max_button->click();
  EXPECT_EQ(posted, (std::vector<int>{win_frame::SC_RESTORE}));
  window.setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(bar->max_button->maximized);
  EXPECT_EQ(bar->max_button->toolTip(), "Maximize");
  EXPECT_EQ(window.windowState(), Qt::WindowNoState) << "the bar changes no state itself";
}

TEST_F(TitleBarTest, TheIconFollowsTheWindowsAndTheFilterStopsNothing) {
  EXPECT_TRUE(bar->icon->pixmap().isNull());
  QPixmap red(64, 64);
  red.fill(Qt::red);
  window.setWindowIcon(QIcon(red));
  ASSERT_FALSE(bar->icon->pixmap().isNull());
  EXPECT_EQ(bar->icon->pixmap().deviceIndependentSize().toSize(), QSize(20, 20));
  window.setWindowIcon(QIcon());
  EXPECT_TRUE(bar->icon->pixmap().isNull());
  for (const QEvent::Type type : {QEvent::WindowStateChange, QEvent::WindowIconChange, QEvent::ActivationChange,
                                  QEvent::WindowActivate, QEvent::MouseButtonPress, QEvent::Resize}) {
    SCOPED_TRACE(type);
    // A bare QEvent has a type and nothing else: the filter must work from the type and the
    // window, without casting to an event subclass. A return of true would keep the event from the
    // window.
    QEvent event(type);
    EXPECT_FALSE(bar->eventFilter(&window, &event));
  }
}

TEST_F(TitleBarTest, TheSheetFollowsTheTheme) {
  const std::string indent = "\n            ";
  for (const char* id : {"moonlight", "ember"}) {
    SCOPED_TRACE(id);
    theme::apply_theme(qApp, QString::fromUtf8(id));
    bar->apply_theme();
    const theme::ThemeTokens& t = theme::current_tokens();
    EXPECT_EQ(bar->styleSheet().toStdString(),
              indent + "QWidget#winTitleBar { background: " + t.bg.toStdString() + "; }" + indent +
                  "QMenuBar { background: transparent; padding: 0px 2px; }" + indent +
                  "QMenuBar::item { padding: 3px 9px; margin: 3px 0px 4px 0px; background: transparent; "
                  "border-radius: 6px; }" +
                  indent + "QMenuBar::item:selected { background: " + t.glass_hover.toStdString() + "; }" + indent);
    QImage image(bar->size(), QImage::Format_ARGB32);
    // On a transparent start the pixel can only get its colour from the bar; WA_StyledBackground
    // is what makes a plain QWidget subclass paint the sheet's background.
    image.fill(Qt::transparent);
    bar->render(&image);
    EXPECT_TRUE(near(image.pixelColor(600, 17), controls::_color(t.bg))) << image.pixelColor(600, 17).name().toStdString();
  }
  // The theme belongs to the whole application, so it is put back for the tests that run later.
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
}

}  // namespace
