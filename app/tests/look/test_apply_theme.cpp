// Applying a theme to the application, and dressing menus as translucent glass.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QProxyStyle>
#include <QStyle>

#include "look/focus_style.h"
#include "look/theme.h"
#include "look/theme_qss.h"
#include "tests/look/look_test_support.h"

namespace {

class ApplyTheme : public look_test::LookTest {};

// The class of the application's own style, under the style-sheet style that wraps it, and
// under the focus ring's proxy where one wraps it.
std::string base_style() {
  const QString sheet = qApp->styleSheet();
  // Setting a sheet wraps the application's style in another one, so the sheet comes off before
  // the style is read. A pointer taken earlier would name the wrapper.
  qApp->setStyleSheet(QString());
  const QStyle* style = QApplication::style();
  std::string name;
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
    name = "ring over ";
    style = proxy->baseStyle();
  }
  name += style->metaObject()->className();
  // The sheet goes back on, so that asking for the style's name leaves the application looking as
  // it did.
  qApp->setStyleSheet(sheet);
  return name;
}

TEST_F(ApplyTheme, NoIdKeepsTheActiveThemeAndAnUnknownOneGivesMoonlight) {
  // The look belongs to the whole process. This first call finds moonlight because every test's
  // TearDown puts it back.
  EXPECT_EQ(theme::apply_theme(qApp), "moonlight");
  EXPECT_EQ(theme::apply_theme(qApp, "azure"), "azure");
  EXPECT_EQ(theme::apply_theme(qApp), "azure");
  // An empty id counts as no id and keeps azure, unlike an unknown one, which falls back to
  // moonlight.
  EXPECT_EQ(theme::apply_theme(qApp, ""), "azure");
  EXPECT_EQ(theme::active_theme(), "azure");
  EXPECT_EQ(theme::apply_theme(qApp, "nope"), "moonlight");
  EXPECT_EQ(theme::active_theme(), "moonlight");
  // Compares addresses: the current tokens are the entry in the theme table itself, not a copy
  // with equal values.
  EXPECT_EQ(&theme::current_tokens(), &theme::THEMES().front());
}

TEST_F(ApplyTheme, ColourVariablesAndTheSheetFollowTheTheme) {
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    theme::apply_theme(qApp, t.id);
    const theme::ColorVars& v = theme::colors();
    EXPECT_EQ(v.TODAY, t.accent);
    EXPECT_EQ(v.TEXT_DIM, t.text_dim);
    EXPECT_EQ(v.BG, t.bg);
    EXPECT_EQ(v.PANEL_MUTED, t.panel_muted);
    EXPECT_EQ(v.SUCCESS, t.success);
    // The same object again, so a pointer from find_theme can be compared directly with the
    // current tokens.
    EXPECT_EQ(&theme::current_tokens(), theme::find_theme(t.id));
    EXPECT_EQ(qApp->styleSheet(), theme::build_qss(t));
  }
}

// A black floor under a scroll bar, so what the thumb leaves unpainted reads black.
class BlackFloor : public QWidget {
 protected:
  // The temporary painter ends with the statement, before the paint event returns, as Qt requires.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

TEST_F(ApplyTheme, ScrollBarThumbsAreRound) {
  theme::apply_theme(qApp, "moonlight");
  for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
    const bool vertical = orientation == Qt::Vertical;
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    BlackFloor floor;
    floor.resize(200, 200);
    auto* bar = new QScrollBar(orientation, &floor);
    bar->setRange(0, 100);
    // A page as large as the range makes the thumb about half of the bar's length, starting at its
    // beginning. The sample 30 px along is therefore well inside the thumb.
    bar->setPageStep(100);
    bar->setGeometry(0, 0, vertical ? 10 : 200, vertical ? 200 : 10);
    // Paints the floor and its bar into a picture without showing a window.
    const QImage image = floor.grab().toImage();
    // The thumb starts 4 px along the bar and 2 px across it (the bar's margins), 6 px thick.
    const QPoint corner = vertical ? QPoint(2, 4) : QPoint(4, 2);
    const QPoint middle = vertical ? QPoint(5, 30) : QPoint(30, 5);
    const QColor inside = image.pixelColor(middle);
    // Checked before the corner, so that a missing or misplaced thumb is reported as that and not
    // as a wrong shape.
    ASSERT_GT(inside.blue(), 60) << "no thumb where it should be";
    // A square thumb paints its corner pixel as fully as its middle.
    EXPECT_LT(image.pixelColor(corner).blue(), inside.blue() / 3);
  }
}

// Selected text takes the ink that reads on the accent: white does not on the themes' light accents.
TEST_F(ApplyTheme, PaletteHasTheTwelveRolesAndSelectedTextInTheAccentsInk) {
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    theme::apply_theme(qApp, t.id);
    const QPalette pal = QApplication::palette();
    // The order of the pairs does not matter. Each colour comes from the theme's tokens except the
    // selected text, whose ink is worked out from the accent.
    const std::pair<QPalette::ColorRole, QString> roles[] = {{QPalette::Window, t.bg},
                                                             {QPalette::WindowText, t.text},
                                                             {QPalette::Base, t.surface},
                                                             {QPalette::AlternateBase, t.surface_2},
                                                             {QPalette::Text, t.text},
                                                             {QPalette::Button, t.surface_2},
                                                             {QPalette::ButtonText, t.text},
                                                             {QPalette::Highlight, t.accent},
                                                             {QPalette::HighlightedText, theme::accent_ink(t)},
                                                             {QPalette::ToolTipBase, t.surface_2},
                                                             {QPalette::ToolTipText, t.text},
                                                             {QPalette::PlaceholderText, t.text_dim}};
    // Each role is checked in all three groups, so a disabled widget or one in an inactive window
    // gets the same palette colour. Its dimmer look has to come from the sheet.
    for (const auto& [role, want] : roles)
      for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(pal.color(g, role), QColor(want)) << t.id.toStdString() << " role " << role;
  }
}

// Between two themes the sheet is taken off and put on again: what the new sheet says reaches
// widgets matched by a property and widgets under a sheet of their own, and what code set on a
// widget stays.
TEST_F(ApplyTheme, ASwitchDressesEveryWidgetInTheNewThemeAndKeepsWhatCodeSet) {
  QWidget window;
  window.resize(300, 200);
  auto* caption = new QLabel(QStringLiteral("Completed"), &window);
  // Set before a theme is applied, because a sheet's property selectors are matched when the
  // widget is dressed and not each time the property changes.
  caption->setProperty("listCaption", QStringLiteral("completed"));
  auto* fixed = new QLabel(QStringLiteral("Fixed"), &window);
  QFont big = fixed->font();
  big.setPixelSize(30);
  // A font set from code. The 30 px must outlast every switch, although the application's sheet is
  // taken off and put on around it.
  fixed->setFont(big);
  auto* own = new QWidget(&window);
  // A sheet on a parent also reaches its children: the inner label takes 20 px from here, while
  // the button beside it must still follow the application's sheet.
  own->setStyleSheet(QStringLiteral("QLabel { font-size: 20px; }"));
  own->setGeometry(0, 100, 300, 100);
  // Without a caption, so the pixel sampled later shows the button's ground and never a letter.
  auto* button = new QPushButton(own);
  button->setGeometry(0, 0, 80, 40);
  auto* inner = new QLabel(QStringLiteral("Inner"), own);
  window.show();
  const theme::ThemeTokens& first = theme::THEMES().front();
  const theme::ThemeTokens& last = theme::THEMES().back();
  // Back to the first theme at the end, so that anything the last one left behind on a widget
  // shows up.
  for (const theme::ThemeTokens* t : {&first, &last, &first}) {
    SCOPED_TRACE(t->id.toStdString());
    theme::apply_theme(qApp, t->id);
    // The dim colour and the 12 px below come from the sheet's rule for this property, so they
    // show that the rule was matched anew in each theme.
    EXPECT_EQ(caption->palette().color(caption->foregroundRole()), QColor(t->text_dim));
    EXPECT_EQ(caption->font().pixelSize(), 12);
    EXPECT_EQ(fixed->font().pixelSize(), 30);
    EXPECT_EQ(inner->font().pixelSize(), 20);
    EXPECT_EQ(own->styleSheet(), QStringLiteral("QLabel { font-size: 20px; }"));
    // Inside the border and clear of the rounded corners: the button's ground.
    EXPECT_EQ(button->grab().toImage().pixelColor(20, 20), QColor(t->surface_2));
  }
}

TEST_F(ApplyTheme, FusionIsSetByTheFirstCallOnly) {
  // An invalid QVariant removes the property, which marks that Fusion has been set. The next call
  // then acts like the first one in the process.
  qApp->setProperty("orvaneFusion", QVariant());
  // Some other style, so that the change to Fusion can be seen.
  QApplication::setStyle("Windows");
  theme::apply_theme(qApp, "dusk");
  EXPECT_EQ(base_style(), "ring over QFusionStyle");
  EXPECT_TRUE(qApp->property("orvaneFusion").toBool());
  // Changed by hand while the mark is set. The next theme must leave this style alone, without
  // even the focus ring around it.
  QApplication::setStyle("Windows");
  theme::apply_theme(qApp, "tide");
  EXPECT_EQ(base_style(), "QWindowsStyle");
  // TearDown cannot bring the usual style back, because applying a theme no longer touches the
  // style once the mark is set. Without this line later tests would run in the Windows style.
  QApplication::setStyle(focus_style::make());
}

TEST_F(ApplyTheme, TheFontIsReplacedOnlyWhenNotFourteenPixels) {
  const QFont before = QApplication::font();
  QFont bold(QStringLiteral("DejaVu Sans"));
  bold.setPixelSize(14);
  // Bold is the telltale: this font already has 14 px, so it must come through the call with its
  // weight intact.
  bold.setBold(true);
  QApplication::setFont(bold);
  theme::apply_theme(qApp, "honey");
  EXPECT_TRUE(QApplication::font().bold());

  QFont points(QStringLiteral("DejaVu Sans"));
  // A font sized in points reports a pixel size of -1, which is not 14, so it is replaced.
  points.setPointSize(11);
  points.setBold(true);
  QApplication::setFont(points);
  theme::apply_theme(qApp, "honey");
  EXPECT_EQ(QApplication::font().pixelSize(), 14);
  // Put back by hand, since TearDown's own apply_theme keeps any font of 14 px and would leave
  // this one in place.
  QApplication::setFont(before);
}

TEST_F(ApplyTheme, MenuSheetIsTranslucentGlassOfTheCurrentTheme) {
  theme::apply_theme(qApp, "moonlight");
  const QString qss = theme::menu_qss();
  EXPECT_EQ(qss, theme::menu_qss(&theme::current_tokens()));
  // The text is compared to the letter, including the opening line break and the three decimals of
  // the alpha. The colour is slightly see-through, which has an effect only once dress_menu makes
  // the window translucent.
  EXPECT_TRUE(qss.startsWith("\nQMenu {\n    background: rgba(22, 22, 31, 0.860);\n"));
  EXPECT_TRUE(qss.contains("QMenu::item:selected {\n    background: rgba(34, 34, 50, 0.900);\n}\n"));
  EXPECT_TRUE(qss.contains("QMenu::item:disabled {\n    color: #6F6F78;\n}\n"));
  EXPECT_TRUE(
      qss.contains("QMenu::separator {\n    height: 1px;\n    background: #4a4f70;\n    margin: 4px 10px;\n}\n"));
}

TEST_F(ApplyTheme, DressingMakesTheMenuGlassOnceAndRestylesItEachTime) {
  theme::apply_theme(qApp, "moonlight");
  QMenu menu;
  // Kept from before, since the flags a QMenu starts with are Qt's choice; the test looks only at
  // what dressing adds.
  const Qt::WindowFlags plain = menu.windowFlags();
  theme::dress_menu(&menu);
  const Qt::WindowFlags dressed = plain | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
  EXPECT_EQ(menu.windowFlags(), dressed);
  // Needed for the sheet's alpha to show: without it the window behind the rounded, see-through
  // menu would be opaque.
  EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(menu.styleSheet(), theme::menu_qss());

  theme::apply_theme(qApp, "ember");
  // Dressing again after a theme change replaces the sheet but adds nothing to the flags, so a
  // menu may be dressed each time it is about to open.
  theme::dress_menu(&menu);
  EXPECT_EQ(menu.windowFlags(), dressed);
  EXPECT_EQ(menu.styleSheet(), theme::menu_qss(theme::find_theme("ember")));
}

TEST_F(ApplyTheme, PopupsWithTheirOwnLookAreLeftAlone) {
  QMenu menu;
  // Set before dressing, because this property is what makes dress_menu leave the popup as it is:
  // flags, translucency and sheet.
  menu.setProperty(theme::POPUP_PROPERTY, true);
  menu.setStyleSheet("QMenu { background: black; }");
  const Qt::WindowFlags flags = menu.windowFlags();
  theme::dress_menu(&menu);
  EXPECT_EQ(menu.windowFlags(), flags);
  EXPECT_FALSE(menu.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(menu.styleSheet(), "QMenu { background: black; }");
}

TEST_F(ApplyTheme, AnAlreadyTranslucentMenuGetsOnlyItsSheet) {
  QMenu menu;
  // The attribute that dressing itself sets. A menu that already has it counts as glass, so the
  // window flags are skipped and just the sheet is applied.
  menu.setAttribute(Qt::WA_TranslucentBackground);
  const Qt::WindowFlags flags = menu.windowFlags();
  theme::dress_menu(&menu);
  EXPECT_EQ(menu.windowFlags(), flags);
  EXPECT_FALSE(menu.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(menu.styleSheet(), theme::menu_qss());
}

}  // namespace

// Where the desktop offers no file sheet Qt draws its own: an opaque window of the sheets' colour
// (a transparent one shows black on the screen), its file list on the fields' fill in the text
// colour, its selection in the accent.
TEST_F(ApplyTheme, TheFileSheetQtDrawsReadsInTheTheme) {
  theme::apply_theme(qApp, "moonlight");
  const theme::ThemeTokens& t = theme::current_tokens();
  QFileDialog dialog(nullptr, QStringLiteral("Import Backup"), QDir::tempPath());
  // Makes Qt build the dialog from its own widgets, which the sheet and palette reach; a desktop's
  // own dialog could not be grabbed like this.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.resize(700, 440);
  const QImage picture = dialog.grab().toImage();
  // A point near the left edge at half height, in the margin beside the dialog's contents. The
  // comparison includes alpha, so a transparent window would fail even with the right colour.
  EXPECT_TRUE(look_test::near_color(picture.pixelColor(4, 220), QColor(t.bg_elevated), 1));
  const QAbstractItemView* files = nullptr;
  // Qt names its two views of the files; one shows at a time.
  for (const char* name : {"listView", "treeView"})
    if (const auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name)); view && view->isVisibleTo(&dialog))
      files = view;
  // A fatal check, as the pointer is used right below. The loop goes by isVisibleTo because the
  // dialog itself is never shown, which would make isVisible false for both views.
  ASSERT_TRUE(files);
  const QWidget* inside = files->viewport();
  // Near the bottom of the list, away from the first rows. The point is moved from the viewport's
  // coordinates to the dialog's, because the picture is of the whole dialog.
  const QPoint low = inside->mapTo(&dialog, QPoint(inside->width() / 2, inside->height() - 6));
  EXPECT_TRUE(look_test::near_color(picture.pixelColor(low), QColor(t.surface_2), 1));
  EXPECT_EQ(files->palette().color(QPalette::Text), QColor(t.text));
  EXPECT_EQ(files->palette().color(QPalette::Highlight), QColor(t.accent));
}

TEST_F(ApplyTheme, ADisabledButtonLooksDisabled) {
  theme::apply_theme(qApp, "moonlight");
  // The object name picks the sheet's rule for each kind of button, and the empty one stands for a
  // plain button. Each kind is tested alone, since a more specific rule could hide the disabled
  // look of the general one.
  for (const char* name : {"", "primary", "danger"}) {
    SCOPED_TRACE(name);
    BlackFloor floor;
    floor.resize(160, 60);
    auto* button = new QPushButton(QStringLiteral("Plan sessions"), &floor);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(0, 0, 160, 60);
    // Both pictures show the same button at the same place over the same floor, so a difference
    // between them can come only from the enabled state.
    const QImage enabled = floor.grab().toImage();
    button->setEnabled(false);
    EXPECT_NE(floor.grab().toImage(), enabled);
  }
}
