// The calendar's small pieces: the Week | Month switch (sizes, hit test and keys, silent and
// spoken changes, paint), the project mark, the mini tick and the title cut to one line.
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "tests/views/calendar/calendar_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "views/calendar/calendar_labels.h"
#include "views/calendar/calendar_parts.h"
#include "widgets/controls.h"

namespace {

using calendar_test::on_ground;
using calendar_test::over;

using look_test::near_color;
using widget_test::paint;

// The order matters to the tests below: segment 0 is Week and segment 1 is Month, and a new switch
// is expected to start on the first of them.
std::vector<calendar_view::Segmented::Option> modes() {
  return {{calendar_view::WEEK, QStringLiteral("Week")}, {calendar_view::MONTH, QStringLiteral("Month")}};
}

// Sends a bare release, with no press before it, straight to the widget. Because sendEvent does no
// hit test of its own, positions outside the widget arrive too, which the edge cases rely on. It
// also returns only after the widget has handled the event, so a caller can check the result on
// its next line. The default y of 15 is half of the switch's 30 px height.
void release_at(QWidget* w, double x, Qt::MouseButton button = Qt::LeftButton, double y = 15) {
  QMouseEvent event(QEvent::MouseButtonRelease, QPointF(x, y), QPointF(w->mapToGlobal(QPointF(x, y))), button,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}



class CalendarParts : public look_test::LookTest {};

// Both segments take the width of the wider label plus 30, and 3 px of track surrounds them. If
// the wider label measured 45, a segment would be 75, the switch 2 * 75 + 6 = 156, and the second
// segment would run from 78 to 153. The height of 30 likewise leaves 24 for a segment. Widths are
// measured here, not written down, because they depend on the installed font.
TEST_F(CalendarParts, SwitchSizesFromTheWiderLabel) {
  calendar_view::Segmented s(modes());
  QFont f = s.font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  const QFontMetrics m(f);
  const int seg = std::max(m.horizontalAdvance("Week"), m.horizontalAdvance("Month")) + 30;
  EXPECT_EQ(s.segment_width(), seg);
  EXPECT_EQ(s.size(), QSize(2 * seg + 6, 30));
  EXPECT_EQ(s.segment_rect(1), QRectF(3 + seg, 3, seg, 24));
  EXPECT_EQ(s.value(), calendar_view::WEEK);
  EXPECT_EQ(s.accessibleName(), "Calendar view");
}

// The choice follows the x of the release within the half-open span from 3 to 3 + 2 *
// segment_width. So 2.9 misses, 3 + segment_width is already Month, and the far end itself misses.
// Neither the button, nor the height, nor where the press began has a say.
TEST_F(CalendarParts, SwitchReleasesChooseBySpanOnly) {
  struct Case {
    const char* what;
    // The action takes the switch as an argument because the table is built before the switches
    // exist, and the far positions need the measured segment width.
    std::function<void(calendar_view::Segmented&)> act;
    const char* value;
    int emits;
  } cases[] = {
      {"left of the first segment", [](auto& s) { release_at(&s, 2.9); }, "week", 0},
      {"at the far end", [](auto& s) { release_at(&s, 3 + 2 * s.segment_width()); }, "week", 0},
      {"the lit segment", [](auto& s) { release_at(&s, 10); }, "week", 0},
      {"the other segment", [](auto& s) { release_at(&s, 3 + s.segment_width()); }, "month", 1},
      {"right button", [](auto& s) { release_at(&s, 3 + s.segment_width(), Qt::RightButton); }, "month", 1},
      {"below the widget", [](auto& s) { release_at(&s, 3 + s.segment_width(), Qt::LeftButton, 80); }, "month", 1},
      {"pressed on the other",
       [](auto& s) {
         // The press lands on Week and the release 4 px into Month; the value must follow the
         // release.
         QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(10, 15));
         release_at(&s, 3 + s.segment_width() + 4);
       },
       "month", 1},
      // The keys choose as a click does, stopping at the ends.
      {"Right", [](auto& s) { QTest::keyClick(&s, Qt::Key_Right); }, "month", 1},
      {"Left at the start", [](auto& s) { QTest::keyClick(&s, Qt::Key_Left); }, "week", 0},
      {"End then Home", [](auto& s) { QTest::keyClick(&s, Qt::Key_End); QTest::keyClick(&s, Qt::Key_Home); }, "week", 2},
  };
  for (const Case& c : cases) {
    calendar_view::Segmented s(modes());
    QString seen;
    // The slot reads the switch while the signal is being sent. A switch that emitted first and
    // stored afterwards would leave "week/month" here instead of "month/month". For End then Home,
    // the second emission overwrites the first.
    QObject::connect(&s, &calendar_view::Segmented::changed, [&](const QString& v) { seen = s.value() + "/" + v; });
    QSignalSpy spy(&s, &calendar_view::Segmented::changed);
    c.act(s);
    EXPECT_EQ(s.value(), c.value) << c.what;
    EXPECT_EQ(spy.count(), c.emits) << c.what;
    if (c.emits) {
      EXPECT_EQ(seen, QString(c.value) + "/" + c.value) << c.what << ": the value is set before the signal";
    }
  }
}

TEST_F(CalendarParts, SwitchSetValueIsSilentAndUnknownLightsNothing) {
  calendar_view::Segmented s(modes());
  s.resize(s.size());
  QSignalSpy spy(&s, &calendar_view::Segmented::changed);
  // The same value is set twice so that a repeat is covered as well. The spy is read only after
  // the later call with "day", so its count of 0 speaks for all three calls.
  s.set_value("month");
  s.set_value("month");
  EXPECT_EQ(s.value(), "month");
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor ground(20, 20, 30);
  const QRectF week = s.segment_rect(0), month = s.segment_rect(1);
  // The pill lights the chosen segment near its left end, clear of the label.
  auto pill_at = [&](const QRectF& r) { return QPoint(static_cast<int>(r.left() + 14), 15); };
  // The expected colours are layered in the order of painting: the track is text colour at 0.06
  // over the ground, and the pill is text colour at 0.14 over that track, not over the bare
  // ground.
  const QColor track = over(ground, controls::_color(t.text), 0.06);
  const QColor lit = over(track, controls::_color(t.text), 0.14);
  QImage image = on_ground(s, ground);
  EXPECT_TRUE(near_color(image.pixelColor(pill_at(month)), lit, 3));
  EXPECT_TRUE(near_color(image.pixelColor(pill_at(week)), track, 3));

  // "day" is not among the options. The switch takes it without a signal, and both segments must
  // then show the plain track.
  s.set_value("day");
  EXPECT_EQ(spy.count(), 0);
  image = on_ground(s, ground);
  EXPECT_TRUE(near_color(image.pixelColor(pill_at(month)), track, 3));
  EXPECT_TRUE(near_color(image.pixelColor(pill_at(week)), track, 3));
  // Then any segment differs from the stored value.
  release_at(&s, 10);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(s.value(), "week");
}

TEST_F(CalendarParts, SwitchLabelsTakeTextAndMuted) {
  calendar_view::Segmented s(modes());
  const theme::ThemeTokens& t = theme::current_tokens();
  // On black, the soft edges of a glyph are darker than its full ink, so the brightest pixel comes
  // closest to the label's true colour. This works as long as the ink is lighter than the ground.
  const QImage image = on_ground(s, QColor(0, 0, 0));
  // The brightest pixel of each segment is its label's ink.
  auto brightest = [&](const QRectF& r) {
    QColor best(0, 0, 0);
    for (int y = static_cast<int>(r.top()); y < r.bottom(); ++y)
      for (int x = static_cast<int>(r.left()); x < r.right(); ++x)
        if (image.pixelColor(x, y).lightness() > best.lightness()) best = image.pixelColor(x, y);
    return best;
  };
  EXPECT_TRUE(near_color(brightest(s.segment_rect(0)), controls::_color(t.text), 12));
  EXPECT_TRUE(near_color(brightest(s.segment_rect(1)), controls::_color(t.text_muted), 12));
  // The outline is the border token with its own alpha, over black.
  // Row 0 is wholly under the 1 px pen on the track's top edge, half over the track's fill.
  const QColor border = controls::_color(t.border);
  // Half of the track's 0.06 fill covers this row, hence 0.03.
  const QColor under = over(QColor(0, 0, 0), controls::_color(t.text), 0.03);
  const QColor edge = image.pixelColor(s.width() / 2, 0);
  // The border's alpha is taken off the colour and passed as the blend amount, so that it counts
  // once.
  EXPECT_TRUE(near_color(edge, over(under, QColor(border.red(), border.green(), border.blue()), border.alphaF()), 4));
}

TEST_F(CalendarParts, ProjectMarkPaintsDotsAndLinesInsideItsBox) {
  ProjectMark mark(QStringLiteral("#4A9FFF"));
  EXPECT_EQ(mark.size(), QSize(12, 12));
  EXPECT_EQ(mark.accessibleName(), "Project work");
  // Drawn four times as large, so centres and edges are whole pixels apart.
  QImage big(48, 48, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels. Without this fill the checks for zero alpha below would
  // mean nothing.
  big.fill(Qt::transparent);
  {
    QPainter p(&big);
    p.scale(4, 4);
    calendar_view::paint_project_mark(p, QPointF(0, 0), QColor("#4A9FFF"));
  }
  // The three rows stand 4 units apart with their centres at 2.1, 6.1 and 10.1, which at four
  // times the size fall in pixel rows 8, 24 and 40. Columns 7, 32 and 14 then sample the dot, the
  // line and the gap between them.
  for (int i = 0; i < 3; ++i) {
    const double cy = (0.8 + 4.0 * i + 1.3) * 4;
    EXPECT_EQ(big.pixelColor(static_cast<int>(1.8 * 4), static_cast<int>(cy)), QColor("#4A9FFF")) << "dot " << i;
    EXPECT_EQ(big.pixelColor(static_cast<int>(8.0 * 4), static_cast<int>(cy)), QColor("#4A9FFF")) << "line " << i;
    EXPECT_EQ(big.pixelColor(static_cast<int>(3.7 * 4), static_cast<int>(cy)).alpha(), 0) << "gap " << i;
  }
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (x > 11.6 * 4 + 1 || y > 11.4 * 4 + 1) {
        ASSERT_EQ(big.pixelColor(x, y).alpha(), 0) << x << "," << y;
      }
  // The widget paints the same.
  const QImage small = paint(mark);
  // At normal size the first row's centre of 2.1 falls in pixel row 2, and x 8 is on its line.
  EXPECT_EQ(small.pixelColor(8, 2), QColor("#4A9FFF"));
}

TEST_F(CalendarParts, MiniTickBurstsOnlyWhenAPersonTicksIt) {
  QWidget window;
  window.resize(60, 60);
  auto* open = new MiniCheck(false, &window);
  auto* done = new MiniCheck(true, &window);
  done->move(30, 0);
  window.show();
  EXPECT_EQ(open->accessibleName(), "Mark done");
  EXPECT_EQ(done->accessibleName(), "Mark not done");

  bool burst_at_signal = false;
  // The flag is set inside the slot, so it proves that the burst already exists when toggled is
  // sent, not merely some time after the click.
  QObject::connect(open, &QAbstractButton::toggled, [&](bool on) { burst_at_signal = on && open->burst_animation(); });
  QSignalSpy open_spy(open, &QAbstractButton::toggled);
  QTest::mouseClick(open, Qt::LeftButton);
  ASSERT_EQ(open_spy.count(), 1);
  EXPECT_TRUE(open_spy.at(0).at(0).toBool());
  EXPECT_TRUE(burst_at_signal);

  QSignalSpy done_spy(done, &QAbstractButton::toggled);
  QTest::mouseClick(done, Qt::LeftButton);
  ASSERT_EQ(done_spy.count(), 1);
  EXPECT_FALSE(done_spy.at(0).at(0).toBool());
  // Taking a tick away must not burst, though a person did it.
  EXPECT_FALSE(done->burst_animation());
  EXPECT_EQ(done->accessibleName(), "Mark not done");

  MiniCheck quiet(false);
  // A change made by code alters the state without a burst, and the right click after it must
  // leave that state alone.
  quiet.setChecked(true);
  EXPECT_FALSE(quiet.burst_animation());
  QTest::mouseClick(&quiet, Qt::RightButton);
  EXPECT_TRUE(quiet.isChecked());
}

TEST_F(CalendarParts, MiniTickPaintsDiscOrRing) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor ground(0, 0, 0);
  MiniCheck done(true);
  QImage image = on_ground(done, ground);
  EXPECT_TRUE(near_color(image.pixelColor(4, 11), controls::_color(t.success), 2));
  // The tolerance is wide because a thin stroke's pixels are partly blended with the disc beneath.
  EXPECT_TRUE(near_color(image.pixelColor(7, 10), controls::_color(t.bg), 40)) << "the tick mark";

  MiniCheck open(false);
  image = on_ground(open, ground);
  const QColor ink = controls::_color(t.text);
  // The ring's left edge crosses x 2 at the box's middle; its centre stays empty.
  const double at_rest = image.pixelColor(2, 8).redF();
  EXPECT_GT(at_rest, 0.1);
  EXPECT_EQ(image.pixelColor(8, 8), ground);
  // Under the pointer, 0.75.
  QWidget host;
  auto* hovered = new MiniCheck(false, &host);
  host.resize(16, 16);
  host.show();
  QTest::mouseMove(hovered, QPoint(8, 8));
  QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), QPointF(hovered->mapToGlobal(QPoint(8, 8))));
  // The enter event is sent by hand, but underMouse also depends on the platform. Where it stays
  // false the hover look can't be judged, so the test is skipped, not failed.
  QApplication::sendEvent(hovered, &enter);
  if (!hovered->underMouse()) GTEST_SKIP() << "the platform sets no pointer";
  image = on_ground(*hovered, ground);
  // The same pen over the same pixel: the ink grows by 0.75 / 0.45.
  EXPECT_NEAR(image.pixelColor(2, 8).redF() / at_rest, 0.75 / 0.45, 0.08);
  (void)ink;
}

TEST_F(CalendarParts, ChipTitleCutsToItsWidth) {
  // A QLabel left to detect the format itself would treat this text as markup. The title has to
  // show the tags as typed.
  const QString full = QStringLiteral("<b>x</b><img src=x> quarterly planning review");
  ChipTitle title(full);
  EXPECT_EQ(title.textFormat(), Qt::PlainText);
  EXPECT_EQ(title.text(), full) << "whole before layout";
  // Shown before it is resized, because Qt sends a visible widget its resize event at once but
  // holds a hidden one's back until it is shown.
  title.show();
  title.resize(60, 20);
  EXPECT_TRUE(title.text().endsWith(QChar(0x2026)));
  EXPECT_EQ(title.text(), calendar_view::fit_title(full, title.fontMetrics(), 60));
  EXPECT_EQ(title.full_text(), full);
  title.resize(2000, 20);
  EXPECT_EQ(title.text(), full);

  title.resize(90, 20);
  // Kept to show that the larger font really changed the cut; matching fit_title alone would not
  // prove that.
  const QString at_90 = title.text();
  QFont bigger = title.font();
  bigger.setPixelSize(24);
  title.setFont(bigger);
  EXPECT_EQ(title.text(), calendar_view::fit_title(full, QFontMetrics(bigger), 90));
  EXPECT_NE(title.text(), at_90);

  // A style change refits at the same width.
  QFont small = title.font();
  small.setPixelSize(9);
  title.setFont(small);
  QEvent style(QEvent::StyleChange);
  QApplication::sendEvent(&title, &style);
  EXPECT_EQ(title.text(), calendar_view::fit_title(full, QFontMetrics(small), 90));
}

// A one-line title is cut after its last whole word that fits, never inside a word where a
// word's end fits; a first word wider than the line alone is cut where the line ends.
TEST_F(CalendarParts, ATitleCutsAtAWord) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const QString ellipsis(QChar(0x2026));
  const char* titles[] = {"Study for the chemistry exam", "Buy groceries for the week", "Call grandma",
                          "Electroencephalography lab", "Renew the passport"};
  for (const char* raw : titles) {
    const QString full = QString::fromUtf8(raw);
    // Steps from 30 to 219 px, narrow enough at one end to split a long first word and wide enough
    // at the other for short titles to stand whole.
    for (int width = 30; width <= 220; width += 7) {
      SCOPED_TRACE(QStringLiteral("%1 at %2").arg(full).arg(width).toStdString());
      const QString shown = calendar_view::fit_title(full, metrics, width);
      if (shown == full) {
        EXPECT_LE(metrics.horizontalAdvance(full), width + 1);
        continue;
      }
      ASSERT_TRUE(shown.endsWith(ellipsis));
      EXPECT_LE(metrics.horizontalAdvance(shown), width);
      const QString kept = shown.chopped(1);
      const QString first_word = full.section(QLatin1Char(' '), 0, 0);
      // This decides which rule applies. If the first word and the ellipsis fit together, the cut
      // has to fall between words; otherwise it may fall inside that first word.
      if (metrics.horizontalAdvance(first_word + ellipsis) <= width) {
        // Whole words, and no further word would fit.
        ASSERT_TRUE(full.startsWith(kept + QLatin1Char(' '))) << kept.toStdString();
        // Looks for the end of the next word left out. With "Study for" kept (9 characters), the
        // search starts at 10 and finds the space at 13, so "Study for the" plus the ellipsis must
        // be too wide. It finds nothing when just the last word was dropped.
        const qsizetype next = full.indexOf(QLatin1Char(' '), kept.size() + 1);
        if (next > 0) {
          EXPECT_GT(metrics.horizontalAdvance(full.left(next) + ellipsis), width);
        }
      } else {
        EXPECT_TRUE(first_word.startsWith(kept));
      }
    }
  }
}

}  // namespace
