// What lies on the accent reads in every theme, measured from what is painted: selected text in
// the fields, lists, text views and calendars against its selection (4.5:1), and the switch's
// knob against its track, lit and off (3:1).
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "widgets/forms/stepper.h"
#include "widgets/forms/time_field.h"
#include "widgets/popup_chrome.h"
#include "widgets/switch.h"

namespace {

class OnTheAccent : public look_test::LookTest {};

// A window as the application's are: the theme's background under what it holds.
class Floor : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { theme::paint_window_background(this); }
};

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The box round every pixel painted in `color` or near it (the style may shade a chosen cell a
// little): where a selection lies.
QRect box_of(const QImage& picture, const QColor& color) {
  QRect box;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (near(picture.pixelColor(x, y), color, 16)) box |= QRect(x, y, 1, 1);
  return box;
}

// The colour most pixels of `area` have: the ground the text lies on.
QColor commonest(const QImage& picture, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// The contrast of the clearest pixel of `area` against its ground: a glyph's solid middle, so the
// ink the text was painted in.
double text_contrast(const QImage& picture, const QRect& area, QColor* ground_out = nullptr) {
  const QColor ground = commonest(picture, area);
  if (ground_out) *ground_out = ground;
  double best = 1.0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      best = std::max(best, glass_paint::contrast(QColor::fromRgb(picture.pixel(x, y) | 0xFF000000u), ground));
  return best;
}

// Selects all a line or text box holds.
void select_all(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
  if (auto* box = qobject_cast<QTextEdit*>(w)) box->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->selectAll();
}

// One widget with a selection, added to a window's layout. `holder` answers the part the
// keyboard goes to and the selection lies in; the selected text is in the box of the accent
// inside it, `edge` px in from a framed field's edge (which wears the accent while focused),
// unless `row` names a list's chosen row.
struct SelectionCase {
  const char* what;
  std::function<QWidget*()> make;
  std::function<QWidget*(QWidget*)> holder = [](QWidget* w) { return w; };
  int edge = 5;
  bool row = false;
};

QTextEdit* text_box(QTextEdit* box) {
  box->setPlainText(QStringLiteral("Read chapter four"));
  return box;
}

QCalendarWidget* on_the_12th(QCalendarWidget* calendar) {
  calendar->setSelectedDate(QDate(2026, 3, 12));
  return calendar;
}

const std::vector<SelectionCase>& selection_cases() {
  static const std::vector<SelectionCase> cases = {
      {"a text field", [] { return new QLineEdit(QStringLiteral("Reading list")); }},
      {"a text box", [] { return text_box(new QTextEdit); }},
      {"a plain text box", [] { return new QPlainTextEdit(QStringLiteral("Read chapter four")); }},
      {"a text view", [] { return text_box(new QTextBrowser); }},
      {"a stepper's number",
       [] {
         auto* stepper = new Stepper(1, 365);
         stepper->setValue(128);
         return stepper;
       },
       [](QWidget* w) -> QWidget* { return static_cast<Stepper*>(w)->editor(); }, 0},
      {"a length field", [] { return new TimeField(150); },
       [](QWidget* w) -> QWidget* { return static_cast<TimeField*>(w)->edit(); }, 0},
      {"a list's chosen row",
       [] {
         auto* list = new QListWidget;
         list->addItems({QStringLiteral("1.4.0"), QStringLiteral("1.3.2")});
         list->setCurrentRow(0);
         return list;
       },
       [](QWidget* w) { return w; }, 0, true},
      {"the calendar's chosen day", [] { return on_the_12th(new QCalendarWidget); }, [](QWidget* w) { return w; }, 0},
      {"a date pop-up's chosen day",
       [] {
         auto* popup = new QFrame;
         popup->setObjectName(QStringLiteral("OpaquePopup"));
         popup->setStyleSheet(composer::_popup_chrome());
         (new QVBoxLayout(popup))->addWidget(on_the_12th(new QCalendarWidget));
         return popup;
       },
       [](QWidget* w) -> QWidget* { return w->findChild<QCalendarWidget*>(); }, 0},
  };
  return cases;
}

// Where in the window's picture the case's selected text lies.
QRect selection_in(const QImage& picture, QWidget* floor, QWidget* holder, const SelectionCase& c) {
  if (auto* list = qobject_cast<QListWidget*>(holder); list && c.row) {
    const QRect row = list->visualItemRect(list->currentItem());
    return QRect(list->viewport()->mapTo(floor, row.topLeft()), row.size());
  }
  const QRect inside =
      QRect(holder->mapTo(floor, QPoint(0, 0)), holder->size()).adjusted(c.edge, c.edge, -c.edge, -c.edge);
  return box_of(picture.copy(inside), QColor(theme::current_tokens().accent)).translated(inside.topLeft());
}

TEST_F(OnTheAccent, SelectedTextReadsInEveryFieldListAndViewOfEveryTheme) {
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    theme::apply_theme(qApp, t.id);
    for (const SelectionCase& c : selection_cases()) {
      SCOPED_TRACE(t.id.toStdString() + ", " + c.what);
      Floor floor;
      new QVBoxLayout(&floor);
      floor.resize(360, 300);
      QWidget* made = c.make();
      floor.layout()->addWidget(made);
      QWidget* holder = c.holder(made);
      select_all(holder);
      floor.show();
      QApplication::setActiveWindow(&floor);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&floor));
      holder->setFocus();
      const QImage picture = floor.grab().toImage().convertToFormat(QImage::Format_ARGB32);
      const QRect selected = selection_in(picture, &floor, holder, c) & picture.rect();
      ASSERT_GT(selected.width(), 8) << "no selection painted";
      ASSERT_GT(selected.height(), 8) << "no selection painted";
      QColor ground;
      const double ratio = text_contrast(picture, selected, &ground);
      EXPECT_GE(ratio, 4.5) << "on " << ground.name().toStdString();
    }
  }
}

// The palette and the sheets say one ink, so a widget the sheets do not reach reads the same.
TEST_F(OnTheAccent, ThePaletteAndTheSheetsSelectInOneInk) {
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    SCOPED_TRACE(t.id.toStdString());
    theme::apply_theme(qApp, t.id);
    const QColor ink(theme::accent_ink(t));
    EXPECT_EQ(QApplication::palette().color(QPalette::HighlightedText), ink);
    EXPECT_GE(glass_paint::contrast(ink, QColor(t.accent)), 4.5);
    QLineEdit edit;
    edit.ensurePolished();
    EXPECT_EQ(edit.palette().color(QPalette::HighlightedText), ink);
  }
}

// Where the knob and its track lie in the switch's picture, off and lit: the knob's middle, and
// the track's far end, clear of the knob and its edge.
TEST_F(OnTheAccent, TheSwitchsKnobStandsOutOfItsTrackOnAndOffInEveryTheme) {
  for (const theme::ThemeTokens& t : theme::THEMES()) {
    theme::apply_theme(qApp, t.id);
    for (const bool on : {false, true}) {
      SCOPED_TRACE(t.id.toStdString() + (on ? ", on" : ", off"));
      Floor floor;
      floor.resize(60, 40);
      auto* sw = new ToggleSwitch(&floor, on);
      sw->move(6, 5);
      const QImage picture = floor.grab().toImage();
      const QPoint at = sw->pos();
      const int middle = ToggleSwitch::RING_ROOM + ToggleSwitch::TRACK_HEIGHT / 2;
      const int knob_x = ToggleSwitch::RING_ROOM + ToggleSwitch::TRACK_HEIGHT / 2 +
                         (on ? ToggleSwitch::TRACK_WIDTH - ToggleSwitch::TRACK_HEIGHT : 0);
      const int track_x = on ? ToggleSwitch::RING_ROOM + 5 : ToggleSwitch::RING_ROOM + ToggleSwitch::TRACK_WIDTH - 6;
      const QColor knob = picture.pixelColor(at + QPoint(knob_x, middle));
      const QColor track = picture.pixelColor(at + QPoint(track_x, middle));
      EXPECT_GE(glass_paint::contrast(knob, track), 3.0)
          << "knob " << knob.name().toStdString() << " on " << track.name().toStdString();
    }
  }
}

}  // namespace
