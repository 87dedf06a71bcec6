// The popup chrome, the popup menus that carry widgets, and the quiet calendar of the date popups:
// its weeks on the library's week start, other months' days dim.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <vector>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "system/prefs.h"
#include "tests/look/look_test_support.h"
#include "tests/rules/test_timefmt_support.h"
#include "widgets/controls.h"
#include "widgets/forms/calendar_style.h"
#include "widgets/popup_chrome.h"
#include "widgets/popup_menu.h"

namespace {

using look_test::LookTest;

// The whole sheet with the tokens named in braces.
QString expected_chrome(const theme::ThemeTokens& t) {
  // Written out in full rather than built from pieces, so a change to any rule of the chrome has
  // to be repeated here on purpose.
  QString text = QStringLiteral(
      "QMenu { background: {bg_elevated}; color: {text}; border: 1px solid {line_strong}; border-radius: 16px; "
      "padding: 4px; }"
      "QFrame#OpaquePopup { background: {bg_elevated}; border: 1px solid {line_strong}; border-radius: 16px; }"
      "QCalendarWidget { background: {bg_elevated}; color: {text}; border: none; border-radius: 12px; }"
      "QCalendarWidget QWidget { background: {bg_elevated}; }"
      "QCalendarWidget QAbstractItemView { background: {surface}; selection-background-color: {accent}; "
      "selection-color: {bg}; border-radius: 8px; }"
      "QCalendarWidget QToolButton { background: transparent; color: {text}; border: none; border-radius: 10px; "
      "padding: 6px 10px; font-weight: 600; }"
      "QCalendarWidget QToolButton:hover { background: {surface_2}; }"
      "QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surface}; border-radius: 12px; }"
      "QTimeEdit, QLineEdit#TimeOfDay { background: {surface}; color: {text}; border: 1px solid {line}; "
      "border-radius: 12px; padding: 8px 10px; }"
      "QTimeEdit:focus, QLineEdit#TimeOfDay:focus { border: 1px solid {accent}; }"
      "QPushButton#primary { background: {accent}; color: {bg}; border: none; border-radius: 14px; "
      "padding: 10px 16px; font-weight: 700; }"
      "QLabel { background: transparent; }");
  // The braces are part of the names searched for, so "{surface}" doesn't match inside
  // "{surface_2}" and the order of the list doesn't matter.
  const std::pair<const char*, QString> tokens[] = {{"{bg_elevated}", t.bg_elevated},
                                                    {"{text}", t.text},
                                                    {"{line_strong}", t.line_strong},
                                                    {"{surface_2}", t.surface_2},
                                                    {"{surface}", t.surface},
                                                    {"{accent}", t.accent},
                                                    {"{line}", t.line},
                                                    {"{bg}", t.bg}};
  for (const auto& [name, value] : tokens) text.replace(QLatin1String(name), value);
  return text;
}

class PopupMenuTest : public LookTest {};

TEST_F(PopupMenuTest, ChromeIsTheWholeSheetInTheThemeInForce) {
  for (const char* id : {"moonlight", "ember"}) {
    theme::apply_theme(qApp, QString::fromLatin1(id));
    const theme::ThemeTokens& t = theme::current_tokens();
    // Confirms that the theme was really switched; with an unknown id, both rounds could otherwise
    // be checking the same theme.
    ASSERT_EQ(t.id, id);
    EXPECT_EQ(composer::_popup_chrome(), expected_chrome(t)) << id;
    // The popup's sheet is the chrome plus a second QMenu rule. Both rules are equally specific,
    // so the later one wins: the menu itself turns transparent, and the frame inside it draws the
    // background and border.
    EXPECT_EQ(fields::_popup_style(),
              expected_chrome(t) + "QMenu { background: transparent; border: none; padding: 0; }");
  }
  // The two themes differ in what the placeholders hold, so the loop shows only they change.
  EXPECT_NE(theme::find_theme("moonlight")->accent, theme::find_theme("ember")->accent);
}

TEST_F(PopupMenuTest, PreparedMenuKeepsItsFlagsAndEscapesTheGlassDressing) {
  QMenu menu;
  // Sets one flag beforehand, so that the comparison below shows the preparation adding its own
  // flags and not replacing those already there.
  menu.setWindowFlags(menu.windowFlags() | Qt::WindowStaysOnTopHint);
  const Qt::WindowFlags before = menu.windowFlags();
  fields::prepare_popup_menu(&menu);
  // Called twice on purpose: a second call must leave the same flags and a single copy of the
  // sheet.
  fields::prepare_popup_menu(&menu);
  EXPECT_EQ(menu.windowFlags(), before | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
  // This property marks the menu as already dressed, which is what makes the general dressing
  // below leave its sheet alone.
  EXPECT_TRUE(menu.property(theme::POPUP_PROPERTY).toBool());
  EXPECT_EQ(menu.styleSheet(), fields::_popup_style());
  theme::dress_menu(&menu);  // passes a dressed popup by
  EXPECT_EQ(menu.styleSheet(), fields::_popup_style());
}

TEST_F(PopupMenuTest, PopupMenuHoldsOneFrameWithTheGivenRoom) {
  QWidget parent;
  struct Case {
    std::optional<int> margins;
    int want;
  } cases[] = {{std::nullopt, 12}, {14, 14}};
  for (const auto& c : cases) {
    // Without a margin the overload with defaults is used, which gives 12 px on all sides; 14
    // replaces it when given.
    auto [menu, layout] = c.margins ? fields::popup_menu(&parent, *c.margins) : fields::popup_menu(&parent);
    EXPECT_EQ(menu->parent(), &parent);
    EXPECT_EQ(layout->contentsMargins(), QMargins(c.want, c.want, c.want, c.want));
    EXPECT_EQ(layout->spacing(), 10);
    // The whole content sits in one widget action, so the menu has a single entry however many
    // widgets the layout receives.
    ASSERT_EQ(menu->actions().size(), 1);
    auto* action = qobject_cast<QWidgetAction*>(menu->actions().first());
    ASSERT_NE(action, nullptr);
    auto* holder = qobject_cast<QFrame*>(action->defaultWidget());
    ASSERT_NE(holder, nullptr);
    // The sheet selects the frame by this name. Under another one it would lose its background and
    // border, and the content would stand on a transparent menu.
    EXPECT_EQ(holder->objectName(), "OpaquePopup");
    // The returned layout belongs to the frame, so widgets added to it land inside the opaque
    // area.
    EXPECT_EQ(layout->parentWidget(), holder);
    EXPECT_TRUE(holder->testAttribute(Qt::WA_StyledBackground));
    EXPECT_EQ(holder->styleSheet(), fields::_popup_style());
    EXPECT_TRUE(menu->property(theme::POPUP_PROPERTY).toBool());
    // The menu is a child of parent and would go with it; deleting it here keeps one case's menu
    // from staying around during the next.
    delete menu;
  }
  auto [menu, layout] = fields::popup_menu(&parent, 12, 4);
  EXPECT_EQ(layout->spacing(), 4);
}

// The menu gives its widgets the keyboard: the first stop named (else the first Tab stop) has it
// once the menu shows, with Tab's reason; Tab and Backtab walk its widgets round; Return presses
// a focused button and elsewhere runs the default; Escape closes; the menu's own keys do nothing.
TEST_F(PopupMenuTest, TheMenuGivesItsWidgetsTheKeyboard) {
  struct Case {
    const char* name;
    bool name_first;                // the second field named as the first stop
    std::vector<Qt::Key> keys;      // pressed on the focused widget, in turn
    // Null when the menu is expected to be closed, in which case the keyboard's place isn't
    // checked.
    const char* focused;            // where the keyboard is after, while the menu shows
    int pressed, defaults;
    bool open;
  } cases[] = {
      {"the first stop", false, {}, "first", 0, 0, true},
      {"the named stop", true, {}, "second", 0, 0, true},
      {"Tab walks on", false, {Qt::Key_Tab, Qt::Key_Tab}, "button", 0, 0, true},
      {"Tab goes round", false, {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab}, "first", 0, 0, true},
      {"Backtab goes round back", false, {Qt::Key_Backtab}, "button", 0, 0, true},
      {"the menu's arrows and letters do nothing", false, {Qt::Key_Down, Qt::Key_Up, Qt::Key_A}, "first", 0, 0, true},
      {"Return on the button presses it", false, {Qt::Key_Backtab, Qt::Key_Return}, "button", 1, 0, true},
      {"Return in a field runs the default", false, {Qt::Key_Return}, "first", 0, 1, true},
      {"Escape closes", false, {Qt::Key_Escape}, nullptr, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    auto [menu, layout] = fields::popup_menu(&parent);
    // Added in this order, which is the Tab order that the cases count on: first, second, button.
    // Three Tabs from the first field thus come back to it, and one Backtab from it reaches the
    // button.
    auto* first = new QLineEdit;
    first->setObjectName(QStringLiteral("first"));
    auto* second = new QLineEdit;
    second->setObjectName(QStringLiteral("second"));
    auto* button = new QPushButton(QStringLiteral("Done"));
    button->setObjectName(QStringLiteral("button"));
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(button)})
      layout->addWidget(w);
    // Has to be named before the menu shows, since that is when the keyboard is handed over.
    if (c.name_first) menu->set_first_stop(second);
    int pressed = 0, defaults = 0;
    // Two separate counters tell a pressed button from the menu's default action. Return on the
    // button must raise only the first, and Return in a field only the second.
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    menu->set_default([&] { ++defaults; });
    Qt::FocusReason reason = Qt::NoFocusReason;
    // Notes the reason of the latest FocusIn. It returns false, so the event still reaches the
    // field and the focus works as usual.
    struct Reasons : QObject {
      Qt::FocusReason* seen;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) *seen = static_cast<QFocusEvent*>(e)->reason();
        return false;
      }
    } reasons;
    reasons.seen = &reason;
    // Both fields are watched because either can be the first stop; the button is left out, as no
    // case starts on it.
    first->installEventFilter(&reasons);
    second->installEventFilter(&reasons);
    menu->popup(QPoint(0, 0));
    // Lets the pending show and focus events run, so the keyboard is in place before it is
    // checked.
    QCoreApplication::processEvents();
    // Looked at before any key is sent, so this is the reason of the first hand-over and not of a
    // later Tab.
    EXPECT_EQ(reason, Qt::TabFocusReason) << "as Tab gives it";
    for (const Qt::Key key : c.keys) {
      // Asked for again before each key, because Tab and Backtab move the focus and the next key
      // must go where the keyboard then is.
      QWidget* focus = QApplication::focusWidget();
      ASSERT_TRUE(focus && menu->isAncestorOf(focus));
      // Backtab is sent with Shift held, as a keyboard produces it.
      QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // Also shows that neither Return nor the arrows close the menu: among the cases, Escape is the
    // only key that does.
    EXPECT_EQ(menu->isVisible(), c.open);
    if (c.focused) {
      QWidget* focus = QApplication::focusWidget();
      EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.focused));
    }
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(defaults, c.defaults);
    delete menu;
  }
}

// Pins the zone to UTC and the clock to the evening of 3 March 2026, so that "today" is the same
// date on any machine. Without them the bold day would move with the calendar.
class CalendarStyleTest : public LookTest {
 protected:
  app_testing::ScopedTz tz_{"UTC"};
  timefmt_testing::ScopedClock clock_{"2026-03-03T21:05:00+00:00"};
};

TEST_F(CalendarStyleTest, WeekendsAreQuietAndTodayIsBoldAccent) {
  theme::apply_theme(qApp, QStringLiteral("ember"));
  const theme::ThemeTokens& t = theme::current_tokens();
  QCalendarWidget cal;
  fields::style_calendar(&cal);
  const QColor text = controls::_color(t.text);
  // Qt paints Saturday and Sunday red by default; here they must have the same colour as Monday.
  for (Qt::DayOfWeek day : {Qt::Monday, Qt::Saturday, Qt::Sunday})
    EXPECT_EQ(cal.weekdayTextFormat(day).foreground().color(), text) << day;
  EXPECT_EQ(cal.headerTextFormat().foreground().color(), controls::_color(t.text_muted));
  EXPECT_EQ(cal.horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);

  const QTextCharFormat today = cal.dateTextFormat(QDate(2026, 3, 3));
  EXPECT_EQ(today.foreground().color(), controls::_color(t.accent));
  EXPECT_EQ(today.fontWeight(), QFont::Bold);
  // The day after today has no weight of its own, so the bold format was given to one date and not
  // to a range.
  EXPECT_FALSE(cal.dateTextFormat(QDate(2026, 3, 4)).hasProperty(QTextFormat::FontWeight));
}

// The weeks start on the library's week start, and the days of the months before and after are
// painted dimmer than the month's own, in the theme's dim text.
TEST_F(CalendarStyleTest, WeeksStartOnTheLibrarysDayAndOtherMonthsAreDim) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  // The reader below captures this by reference, so the loop can change the stored setting without
  // installing a new reader.
  std::optional<std::string> stored;
  // Answers for the week start alone and reports other keys as unset. The previous reader is kept
  // to be put back.
  const prefs::Reader previous = prefs::set_reader([&](const std::string& key) {
    return key == "week_start" ? stored : std::nullopt;
  });
  // An unset value and "sun@09" both give Sunday, "mon@06" gives Monday. A new calendar is styled
  // for each value, so the first day can't be carried over from the one before.
  for (const auto& [week_start, first] : {std::pair{std::optional<std::string>{}, Qt::Sunday},
                                          std::pair{std::optional<std::string>{"sun@09"}, Qt::Sunday},
                                          std::pair{std::optional<std::string>{"mon@06"}, Qt::Monday}}) {
    stored = week_start;
    QCalendarWidget cal;
    fields::style_calendar(&cal);
    EXPECT_EQ(cal.firstDayOfWeek(), first) << week_start.value_or("(unset)");
  }
  // Has to happen before the test ends: the reader holds a reference to a local variable that dies
  // with the function.
  prefs::set_reader(previous);

  QCalendarWidget cal;
  // Without the column of week numbers, the view's columns are the seven days, so the last cell is
  // a date.
  cal.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  cal.setCurrentPage(2026, 3);
  fields::style_calendar(&cal);
  cal.resize(320, 244);
  cal.show();
  auto* view = cal.findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
  ASSERT_NE(view, nullptr);
  const theme::ThemeTokens& t = theme::current_tokens();
  EXPECT_EQ(view->palette().color(QPalette::Disabled, QPalette::Text), QColor(t.text_dim));
  EXPECT_EQ(view->palette().color(QPalette::Active, QPalette::Text), QColor(t.text));
  // The strongest ink of a cell against the view's ground: the last cell is in April.
  const QImage shot = view->grab().toImage();
  // Taken near the left edge at mid-height, as a sample of the bare background that the digits are
  // compared with.
  const QColor ground = shot.pixelColor(2, shot.height() / 2);
  // Returns the highest contrast that any pixel of the cell has with the background, in effect
  // that of the digit's darkest or brightest stroke. It starts at 1.0, the contrast of a colour
  // with itself, so an empty cell gives 1.0.
  auto ink = [&](int row, int column) {
    const QRect r = view->visualRect(view->model()->index(row, column));
    double best = 1.0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, controls::contrast(shot.pixelColor(x, y), ground));
    return best;
  };
  const int last_row = view->model()->rowCount() - 1, last_column = view->model()->columnCount() - 1;
  // Guards the choice of cell: the last cell of a March page holds either a day at the end of
  // March or one of the first days of April, and only the latter is below 15.
  EXPECT_EQ(view->model()->data(view->model()->index(last_row, last_column)).toInt() < 15, true) << "an April day";
  // Row 3, column 3 lies in the middle of March whether the week starts on Sunday or Monday. The
  // dim day must fall short of it by more than 1.0 in contrast ratio, so a barely visible
  // difference is not enough.
  EXPECT_LT(ink(last_row, last_column) + 1.0, ink(3, 3)) << "the month's own days stand out";
}

// Where the chevron's ink sits on its 40 px drawing: the tip's side is painted, the other not.
TEST_F(CalendarStyleTest, MonthButtonsGetChevronsPointingTheirWay) {
  QCalendarWidget cal;
  fields::style_calendar(&cal);
  struct Case {
    const char* name;
    // The abscissa of the point at mid-height: 13 for the chevron to the previous month, which
    // points left, and 27 for its mirror image.
    int tip;
    int open;  // the abscissa on the far side, empty at mid-height
  } cases[] = {{"qt_calendar_prevmonth", 13, 27}, {"qt_calendar_nextmonth", 27, 13}};
  for (const auto& c : cases) {
    auto* button = cal.findChild<QToolButton*>(QLatin1String(c.name));
    ASSERT_NE(button, nullptr) << c.name;
    // The text is cleared so that the button shows the icon alone.
    EXPECT_EQ(button->text(), "");
    EXPECT_EQ(button->iconSize(), QSize(18, 18));
    // Asked for at 40 px, more than the 18 px shown on the button, so that the sample points fall
    // clearly on or off the strokes.
    const QImage image = button->icon().pixmap(QSize(40, 40)).toImage();
    ASSERT_EQ(image.size(), QSize(40, 40));
    // A threshold of 200 rather than 255 leaves room for antialiasing at the tip.
    EXPECT_GT(qAlpha(image.pixel(c.tip, 20)), 200) << c.name;
    EXPECT_EQ(qAlpha(image.pixel(c.open, 20)), 0) << c.name;
    EXPECT_EQ(qAlpha(image.pixel(20, 8)), 0) << c.name;   // nothing above y 11 but the cap
    EXPECT_EQ(qAlpha(image.pixel(20, 32)), 0) << c.name;  // nor below 29
  }
}

TEST_F(CalendarStyleTest, CalendarWithoutMonthButtonsIsStyledAnyway) {
  QCalendarWidget cal;
  std::vector<qint64> icons;
  for (auto* button : cal.findChildren<QToolButton*>()) {
    // Without their names the month buttons can't be found by name, which is the situation the
    // styling has to get through.
    button->setObjectName(QString());
    // The cache key changes when an icon is replaced, so an equal key afterwards shows that the
    // button was left untouched.
    icons.push_back(button->icon().cacheKey());
  }
  fields::style_calendar(&cal);
  std::size_t i = 0;
  // The children come back in the same order as in the loop above, so the keys can be compared by
  // position.
  for (auto* button : cal.findChildren<QToolButton*>()) EXPECT_EQ(button->icon().cacheKey(), icons[i++]);
  // The date formats are still applied: the fixture's clock makes 3 March today, and it is bold
  // even though no month button was found.
  EXPECT_EQ(cal.dateTextFormat(QDate(2026, 3, 3)).fontWeight(), QFont::Bold);
}

}  // namespace
