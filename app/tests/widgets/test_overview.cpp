// The summary text pieces, the colour reader and tooltips they share, and a list's overview card.
#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include "tests/rules/test_timefmt_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/charts.h"
#include "widgets/controls.h"
#include "widgets/insights_marks.h"
#include "widgets/overview.h"
#include "widgets/plain.h"

namespace {

using look_test::near_color;

// Fixes the family and pixel size, so that text measured by a test and text laid out by a widget
// start from equal fonts. If one side took the application font instead, widths, cut positions and
// pixel comparisons would no longer match.
QFont pinned(int px = 13) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(px);
  return f;
}

// Both readers are run on the same input and their results compared, so the two modules can't
// drift apart in how they parse a theme colour.
TEST(Overview, ColourReaderIsTheControlsOne) {
  const QString glass = theme::current_tokens().glass_hover;
  EXPECT_EQ(overview::_qc(glass), controls::_color(glass));
  EXPECT_EQ(overview::_qc(QStringLiteral("#FF6B6B")), QColor(0xFF, 0x6B, 0x6B));
  // The alpha is compared between the two readers and not with the literal 0.08: QColor keeps its
  // channels as integers, so 0.08 need not come back exactly.
  EXPECT_EQ(overview::_qc(QStringLiteral("rgba(255, 255, 255, 0.08)")).alphaF(), controls::_color("rgba(255, 255, 255, 0.08)").alphaF());
  // Text that names no colour gives a faint white, alpha 40 of 255, and not an invalid QColor.
  EXPECT_EQ(overview::_qc(QStringLiteral("nope")), QColor(255, 255, 255, 40));
  // The two functions take the same three things in different orders: size, weight, base here, and
  // base, size, weight in charts. The base is 9 px while 13 is asked for, so a side that kept the
  // base's size would differ from the other.
  const QFont f = overview::_font(13, QFont::Bold, pinned(9));
  EXPECT_EQ(f, charts::_font(pinned(9), 13, QFont::Bold));
}

TEST(Overview, PlainTooltipShowsTheTextAsTyped) {
  // The samples cover what a naive tooltip would spoil: tags, an entity character, both kinds of
  // quote, a line break, runs of spaces and the null string.
  for (const QString& typed : {QStringLiteral("<b>Hi</b>"), QStringLiteral("<img src=x>"), QStringLiteral("a & 'b' \"c\""),
                               QStringLiteral("two\nlines"), QStringLiteral("runs   of  spaces"), QString()}) {
    SCOPED_TRACE(typed.toStdString());
    const QString tip = plain::plain_tooltip(typed);
    // Qt decides by this same guess whether a tooltip is drawn as rich text. If it said no, the
    // wrapping paragraph and the escapes would appear on screen as typed characters.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    // A round trip through Qt's rich text engine: the markup is parsed as a tooltip's would be and
    // read back as plain text. Equal text shows that the tags were escaped and that
    // white-space:pre kept the blanks and the newline; "runs   of  spaces" would otherwise come
    // back with single spaces.
    QTextDocument doc;
    doc.setHtml(tip);
    EXPECT_EQ(doc.toPlainText(), typed);
  }
  // Null text still gives the paragraph, only with nothing in it, so the result is not an empty
  // string.
  EXPECT_EQ(plain::plain_tooltip(QString()), QStringLiteral("<p style='white-space:pre'></p>"));
}

// As Qt lays a shown tooltip out: a short text stays on one line, a long one wraps on the screen.
TEST(PlainTooltip, AShortTextShowsOnOneLineAndALongOneWraps) {
  QWidget anchor;
  anchor.resize(100, 40);
  anchor.show();
  // Shows the text and returns the widget that carries it. Qt has no accessor for that widget, so
  // it is found by its class name among the top-level windows; nullptr means that no tip is
  // visible.
  const auto shown_tip = [&](const QString& text) -> QWidget* {
    QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), plain::plain_tooltip(text), &anchor);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
  };
  // One letter can't wrap, so the height of this tip is the height of one line, against which the
  // longer texts are measured.
  QWidget* tip = shown_tip(QStringLiteral("x"));
  ASSERT_NE(tip, nullptr);
  const int one_line = tip->height();
  struct Case {
    QString text;
    // True when the text must stay on one line. The last case is 30 times "word ", 149 characters
    // once trimmed, and has to wrap.
    bool whole;
  } cases[] = {
      {QStringLiteral("You're all caught up"), true},
      {QStringLiteral("Household chores and weekly errands for the family"), true},
      {QStringLiteral("Nothing left on your plate. Enjoy it, or plan something ahead. \u00B7 4-day streak"), true},
      {QStringLiteral("word ").repeated(30).trimmed(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The tip is looked up again for each text, because Qt may replace the widget between two
    // calls and the old pointer would then dangle.
    tip = shown_tip(c.text);
    ASSERT_NE(tip, nullptr);
    // The height stands in for the number of lines: equal to the one-letter tip means one line,
    // anything else means the text wrapped. Both directions are checked by the same comparison
    // with c.whole.
    EXPECT_EQ(tip->height() == one_line, c.whole) << tip->width() << " x " << tip->height();
    EXPECT_LE(tip->width(), tip->screen()->geometry().width());
  }
  // The tooltip belongs to the application and not to the anchor, so it is taken down here to keep
  // it from staying up in a later test.
  QToolTip::hideText();
}

TEST(ElidedLabel, OneLineOfPlainTextCutAtTheRight) {
  ElidedLabel label(QStringLiteral("<b>x</b><img src=x>"));
  label.setFont(pinned());
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
  // An ordinary label with the same text and font is the reference: the elided label must still
  // ask for the full size of its text, even though it accepts less.
  QLabel plain(QStringLiteral("<b>x</b><img src=x>"));
  plain.setTextFormat(Qt::PlainText);
  plain.setFont(pinned());
  EXPECT_EQ(label.sizeHint(), plain.sizeHint());
  // A minimum width of 0 together with the Ignored policy lets a layout squeeze the label below
  // its text. With QLabel's usual minimum, a long headline would hold its window wide.
  EXPECT_EQ(label.minimumSizeHint().width(), 0);
  EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

  // Too long: drawn as its elided form, which fits whole.
  const QString long_text = QStringLiteral("A headline much longer than the label is wide, quoting a title");
  ElidedLabel cut(long_text);
  cut.setFont(pinned());
  cut.resize(120, 20);
  // The expected cut is worked out from the font metrics alone, at the label's own 120 px, so it
  // doesn't depend on the label's code.
  const QString elided = QFontMetrics(pinned()).elidedText(long_text, Qt::ElideRight, 120);
  // Makes sure the text really is too long for 120 px; if it fitted, the two paintings below would
  // be equal without any cut having been made.
  ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
  // This label is handed the already cut text and has nothing left to trim. Equal pixels then show
  // that the cut label paints exactly that string, at the same place.
  ElidedLabel whole(elided);
  whole.setFont(pinned());
  whole.resize(120, 20);
  EXPECT_EQ(widget_test::paint(cut), widget_test::paint(whole));
  EXPECT_EQ(cut.shown(), elided);
  // Whole from the width its text needs, rounded up: one pixel less cuts it.
  cut.resize(cut.whole_width(), 20);
  EXPECT_EQ(cut.shown(), long_text);
  cut.resize(cut.whole_width() - 1, 20);
  EXPECT_TRUE(cut.shown().endsWith(QChar(0x2026)));

  // At the left whatever its alignment.
  ElidedLabel right(QStringLiteral("Hi"));
  right.setFont(pinned());
  // Right and bottom are the alignment furthest from what is expected, so a label that honoured it
  // would put its ink near x 120 and fail.
  right.setAlignment(Qt::AlignRight | Qt::AlignBottom);
  right.resize(120, 20);
  const QImage image = widget_test::paint(right);
  // Starts at the image's width, so a picture without any ink also fails the check below rather
  // than passing it.
  int leftmost = image.width();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) leftmost = std::min(leftmost, x);
  // A few pixels are allowed because a glyph's ink may begin slightly to the right of where its
  // text starts.
  EXPECT_LT(leftmost, 4);
}

// Cut, the label holds its whole text in its tooltip, as plain text; whole, it offers none, and
// a hover goes on to its parent; a tooltip of its own wins either way.
TEST(ElidedLabel, ACutTextShowsWholeInItsTooltip) {
  // The name carries tags on purpose: the tooltip must show them as characters and not make the
  // word bold.
  const QString name = QStringLiteral("Household chores and weekly <b>errands</b>");
  QWidget window;
  auto* label = new ElidedLabel(name, &window);
  label->setFont(pinned());
  window.resize(400, 40);
  window.show();
  // Sends the tooltip event directly, with no waiting for the hover delay. Qt offers an ignored
  // tooltip event to the parent next; the window has no tooltip of its own, so false here means
  // that nobody showed one.
  const auto hover = [&] {
    const QPoint at(4, 8);
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QCoreApplication::sendEvent(label, &help);
    return help.isAccepted();
  };
  // Exactly the width the text needs: nothing is cut, so there is nothing for a tip to add.
  label->resize(label->whole_width(), 20);
  EXPECT_TRUE(label->tip().isEmpty());
  EXPECT_FALSE(hover());
  // One pixel less is enough to cut the text, and with it the tip appears.
  label->resize(label->whole_width() - 1, 20);
  ASSERT_TRUE(label->shown().endsWith(QChar(0x2026)));
  EXPECT_EQ(label->tip(), plain::plain_tooltip(name));
  EXPECT_TRUE(hover());
  EXPECT_EQ(QToolTip::text(), plain::plain_tooltip(name));
  // An explicit tooltip replaces the generated one while the text is cut, and remains once the
  // label is wide enough again.
  label->setToolTip(QStringLiteral("Its own"));
  EXPECT_EQ(label->tip(), QStringLiteral("Its own"));
  label->resize(label->whole_width(), 20);
  EXPECT_EQ(label->tip(), QStringLiteral("Its own"));
  QToolTip::hideText();
}

// Holds the label under test. The fixture owns it, and a second make() destroys the one before, so
// a pointer from an earlier call must not be used after it.
class ClampedLabelTest : public ::testing::Test {
 protected:
  ClampedLabel* make(const QString& text, int width) {
    label_ = std::make_unique<ClampedLabel>(text);
    label_->setFont(pinned());
    // The size is set before the label is shown, so the first layout already runs at the width
    // asked for.
    label_->resize(width, 60);
    label_->show();  // a hidden widget hears of its resize only once shown
    return label_.get();
  }
  std::unique_ptr<ClampedLabel> label_;
};

TEST_F(ClampedLabelTest, KeepsTwoLinesAndTrimsTheRest) {
  // The blanks at both ends tell a text left alone from one that was trimmed on the way, since
  // trimming is allowed only when the text is cut.
  const QString two = QStringLiteral("  Two short lines of text  ");
  EXPECT_EQ(make(two, 150)->text(), two);  // fits: shown as given, edge blanks kept

  const QString long_text =
      QStringLiteral("Nothing due today, and the streak holds at five days. Finish one more task to reach seven. ") +
      QStringLiteral("   Then rest.  ");
  ClampedLabel* label = make(long_text, 150);
  const QString shown = label->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // The label keeps the uncut text beside the shown one. Later widths have to be fitted from it,
  // because the shown text has already lost its end.
  EXPECT_EQ(label->full_text(), long_text);
  // The first line as laid out, then the rest trimmed and cut.
  QTextLayout layout(long_text, pinned());
  layout.beginLayout();
  QTextLine first = layout.createLine();
  first.setLineWidth(150);
  QTextLine second = layout.createLine();
  second.setLineWidth(150);
  layout.endLayout();
  const QString head = long_text.left(second.textStart());
  // The first line comes through unchanged, including the blank at which it breaks, so head plus
  // remainder has to give the shown text exactly.
  EXPECT_TRUE(shown.startsWith(head));
  // What follows the first line is trimmed, then elided to the same 150 px, which is how
  // everything beyond two lines ends in one ellipsis.
  EXPECT_EQ(shown.mid(head.size()),
            QFontMetrics(pinned()).elidedText(long_text.mid(second.textStart()).trimmed(), Qt::ElideRight, 150));

  // Wider shows more, up to the whole text.
  label->resize(260, 60);
  EXPECT_GT(label->text().size(), shown.size());
  label->resize(2000, 60);
  EXPECT_EQ(label->text(), long_text);
  // Empty text passes through both getters as empty, with no ellipsis added.
  label->setText(QString());
  EXPECT_EQ(label->text(), QString());
  EXPECT_EQ(label->full_text(), QString());
}

TEST_F(ClampedLabelTest, NeverCutsInsideAPairAndSetsOnlyChanges) {
  QString text;
  // The emoji takes two UTF-16 units, a high and a low surrogate, so one piece is 4 + 2 + 1 = 7
  // units and the whole text 280. A cut made by counting units could fall between the two halves.
  for (int i = 0; i < 40; ++i) text += QStringLiteral("word\U0001F525 ");
  // Several widths move the cut to different places in the repeating piece, so that one lucky
  // position doesn't decide the test.
  for (int width : {90, 113, 140, 177}) {
    ClampedLabel* label = make(text, width);
    const QString shown = label->text();
    for (int i = 0; i < shown.size(); ++i) {
      // Both halves are checked: a high surrogate must have its low one after it, and a low one
      // its high one before it. Half a pair would be drawn as a replacement glyph.
      if (shown[i].isHighSurrogate()) {
        ASSERT_TRUE(i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) << width;
      }
      if (shown[i].isLowSurrogate()) {
        ASSERT_TRUE(i > 0 && shown[i - 1].isHighSurrogate()) << width;
      }
    }
  }
  // Not laid out yet: the whole text.
  ClampedLabel fresh(text);
  // This label is not shown, so its resize event is still pending and the fit has to be called by
  // hand. A width of 1 px is too narrow to fit anything, and the text must then stay whole instead
  // of shrinking to an ellipsis.
  fresh.resize(1, 60);
  fresh._fit();
  EXPECT_EQ(fresh.text(), text);
}

class PiecesTest : public look_test::LookTest {};

TEST_F(PiecesTest, BlockSheetsAndSizes) {
  // Used only up to the theme change below; the checks after it call theme::colors() again for the
  // colours then in force.
  const theme::ColorVars& c = theme::colors();
  Block block(QStringLiteral("due today"));
  EXPECT_EQ(block.value_label()->text(), QStringLiteral("0"));
  EXPECT_EQ(block.value_label()->styleSheet(),
            QStringLiteral("QLabel { color: ") + c.TEXT + QStringLiteral("; font-size: 20px; font-weight: 700; background: transparent; }"));
  const QString caption = QStringLiteral("QLabel { color: ") + c.TEXT_MUTED +
                          QStringLiteral("; font-size: 11px; font-weight: 600; background: transparent; }");
  EXPECT_EQ(block.caption_label()->styleSheet(), caption);

  // Only the number grows. The caption is compared with the same string as before, so its 11 px
  // must not follow the block's size.
  block.set_size(30);
  EXPECT_EQ(block.value_label()->styleSheet(),
            QStringLiteral("QLabel { color: ") + c.TEXT + QStringLiteral("; font-size: 30px; font-weight: 700; background: transparent; }"));
  EXPECT_EQ(block.caption_label()->styleSheet(), caption);
  block.show();  // polished: a sheet set now restyles at once
  QApplication::processEvents();
  widget_test::EventCounter counter(QEvent::StyleChange);
  // Setting a style sheet on a polished widget sends it StyleChange even when the string is the
  // same, so the counter sees sheets that were set needlessly.
  block.value_label()->installEventFilter(&counter);
  block.caption_label()->installEventFilter(&counter);
  // The size is already 30, so neither label may be given its sheet again.
  block.set_size(30);
  EXPECT_EQ(counter.count, 0);
  block.set_size(32);
  EXPECT_GT(counter.count, 0);  // a new size does restyle
  block.set_size(30);

  // A colour passed with the value belongs to the block from then on: it survives the theme change
  // and restyle(), while the caption moves to the new theme's muted text.
  block.set(QStringLiteral("5"), QStringLiteral("#123456"));
  theme::apply_theme(qApp, theme::THEMES().back().id);
  block.restyle();
  EXPECT_TRUE(block.value_label()->styleSheet().startsWith(QStringLiteral("QLabel { color: #123456;")));
  EXPECT_EQ(block.caption_label()->styleSheet(),
            QStringLiteral("QLabel { color: ") + theme::colors().TEXT_MUTED +
                QStringLiteral("; font-size: 11px; font-weight: 600; background: transparent; }"));
  // Setting a value without a colour drops #123456, and the number returns to the theme's text
  // colour.
  block.set(QStringLiteral("6"));
  EXPECT_TRUE(block.value_label()->styleSheet().startsWith(QStringLiteral("QLabel { color: ") + theme::colors().TEXT + ";"));
}

TEST_F(PiecesTest, LegendLineTakesItsColourAtEveryRestyle) {
  QString colour = QStringLiteral("#4A9FFF");
  // The line is given a function and not a colour. The lambda reads the local by reference, so
  // assigning a new colour below is enough for the next restyle() to pick it up.
  LegendLine line(QStringLiteral("Today"), [&] { return colour; });
  EXPECT_EQ(line.dot()->color(), colour);
  EXPECT_EQ(line.pct_label()->text(), QStringLiteral("0%"));
  EXPECT_EQ(line.name_label()->styleSheet(), QStringLiteral("QLabel { color: ") + theme::colors().TEXT_MUTED +
                                                 QStringLiteral("; font-size: 13px; font-weight: 600; background: transparent; }"));
  EXPECT_EQ(line.pct_label()->styleSheet(),
            QStringLiteral("QLabel { color: #4A9FFF; font-size: 14px; font-weight: 700; background: transparent; }"));
  // The percentage is written as given, with no clamping: 140 gives "140%" and -3 gives "-3%".
  for (auto [n, text] : std::vector<std::pair<int, const char*>>{{21, "21%"}, {140, "140%"}, {-3, "-3%"}}) {
    line.set_percent(n);
    EXPECT_EQ(line.pct_label()->text(), QString::fromLatin1(text));
  }
  colour = QStringLiteral("#FF6B6B");
  line.restyle();
  EXPECT_EQ(line.dot()->color(), colour);
  EXPECT_TRUE(line.pct_label()->styleSheet().startsWith(QStringLiteral("QLabel { color: #FF6B6B;")));
  // The dot: a filled circle of its colour, corners clear.
  line.dot()->resize(10, 10);
  const QImage dot = widget_test::paint(*line.dot());
  EXPECT_TRUE(near_color(QColor::fromRgba(dot.pixel(5, 5)), QColor(0xFF, 0x6B, 0x6B), 2));
  EXPECT_EQ(qAlpha(dot.pixel(0, 0)), 0);
}

class OverviewCardTest : public look_test::LookTest {};

// Statistics with only today's task count and minutes filled in; the tests add the remaining
// fields they need. 42 done minutes of 100 should give a ring of 0.42.
models::OverviewStats today(std::int64_t total, std::int64_t done_minutes, std::int64_t total_minutes) {
  models::OverviewStats s;
  s.today.total_count = total;
  s.today.completed_minutes = done_minutes;
  s.today.total_minutes = total_minutes;
  return s;
}

TEST_F(OverviewCardTest, RenderShowsTheRingTheHeadlineAndTheNumbers) {
  const theme::ColorVars& c = theme::colors();
  insights::Insights five;
  five.streak = 5;
  struct Case {
    const char* name;
    models::OverviewStats stats;
    // With no value, the expected headline is worked out from default insights, and the streak
    // block shows 0.
    std::optional<insights::Insights> ins;
    double ring;
    QString ring_text, ring_color;
    // Only the keys listed are compared, so an empty map leaves that case's blocks unchecked.
    std::map<QString, std::pair<QString, QString>> blocks;  // key: text, colour
  };
  // The 90 minutes are set twice, as today's total and as what remains: the ring is computed from
  // the first pair, 0 of 90, and the "left" block shows the second as "1h 30m".
  models::OverviewStats left90 = today(3, 0, 90);
  left90.remaining_today_minutes = 90;
  left90.due_today_count = 2;
  left90.overdue_count = 3;
  // A day without tasks has 0 of 0 minutes and so no fraction to show; it is drawn as a full ring
  // with a check mark in the success colour. A finished day is full as well, but reads "100%" and
  // keeps the colour of today.
  const std::vector<Case> cases = {
      {"no task today", today(0, 0, 0), std::nullopt, 1.0, QStringLiteral("\u2713"), c.SUCCESS,
       {{"left", {"0m", c.TEXT_MUTED}}, {"due", {"0", c.TEXT_MUTED}}, {"overdue", {"0", c.TEXT_MUTED}},
        {"streak", {"0", c.TEXT_MUTED}}}},
      {"none done", today(2, 0, 60), std::nullopt, 0.0, "0%", c.TODAY, {}},
      {"42 %", today(2, 42, 100), std::nullopt, 0.42, "42%", c.TODAY, {}},
      {"all done", today(2, 60, 60), std::nullopt, 1.0, "100%", c.TODAY, {}},
      {"minutes left, due and overdue", left90, five, 0.0, "0%", c.TODAY,
       {{"left", {"1h 30m", c.TODAY}}, {"due", {"2", c.TEXT}}, {"overdue", {"3", c.DANGER}},
        {"streak", {"5", "#FF9F43"}}}},
  };
  // One card goes through all the cases in turn, so a text or colour left over from the case
  // before would be caught: the second case has to bring the ring back from 1.0 to 0.
  OverviewCard card;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    card.render(k.stats, {}, false, 7, k.ins);
    EXPECT_DOUBLE_EQ(card.gauge()->shown(), k.ring);
    EXPECT_EQ(card.gauge()->text(), k.ring_text);
    EXPECT_EQ(card.gauge()->color(), k.ring_color);
    for (const auto& [key, shown] : k.blocks) {
      EXPECT_EQ(card.block(key)->value_label()->text(), shown.first) << key.toStdString();
      EXPECT_EQ(card.block(key)->color(), shown.second) << key.toStdString();
    }
    // The expected texts come from the same function the card relies on. The test therefore covers
    // how they reach the labels, not their wording.
    const auto [title, body] = insights::headline(k.stats, k.ins ? *k.ins : insights::Insights{});
    EXPECT_EQ(card.title()->text(), QString::fromStdString(title));
    EXPECT_EQ(card.sub()->text(), QString::fromStdString(body));
    // The line below the headline carries its whole text as a plain tooltip, set explicitly on the
    // label; the title has none set.
    EXPECT_EQ(card.sub()->toolTip(), plain::plain_tooltip(QString::fromStdString(body)));
    EXPECT_TRUE(card.title()->toolTip().isEmpty());
  }
  models::OverviewStats two_hours = today(1, 0, 120);
  two_hours.remaining_today_minutes = 120;
  card.render(two_hours, {});
  // Whole hours drop the minutes: 120 is "2h", not "2h 0m".
  EXPECT_EQ(card.block("left")->value_label()->text(), QStringLiteral("2h"));
}

TEST_F(OverviewCardTest, AFailingHeadlineChangesNothing) {
  OverviewCard card;
  card.render(today(2, 42, 100), {}, false);
  const QString title = card.title()->text();
  timefmt_testing::PureRecorder recorder;
  // The failure is arranged only after the first render has gone through, so the card has a
  // complete earlier state to keep.
  recorder.fail("headline", ORVANE_ERR_FAULT, "the core is gone");
  // These numbers differ from the first ones in everything checked below: a check mark instead of
  // "42%", and 4 overdue instead of 0. If render() filled in any of them before asking for the
  // headline, the card would be left half changed.
  models::OverviewStats other = today(0, 0, 0);
  other.overdue_count = 4;
  EXPECT_ANY_THROW(card.render(other, {}, false));
  EXPECT_EQ(card.title()->text(), title);
  EXPECT_EQ(card.gauge()->text(), QStringLiteral("42%"));
  EXPECT_EQ(card.block("overdue")->value_label()->text(), QStringLiteral("0"));
}

TEST_F(OverviewCardTest, CompactShowsTheRingAndTheLinesOnly) {
  // Declared before the cards and owning both, so they are destroyed with it at the end of the
  // test.
  QWidget host;
  auto* compact = new OverviewCard(&host, {true});
  auto* full = new OverviewCard(&host);
  for (OverviewCard* card : {compact, full}) {
    // The height is fixed from both sides, minimum and maximum, so a layout can neither stretch
    // nor squeeze the card in either form.
    EXPECT_EQ(card->height(), 80);
    EXPECT_EQ(card->minimumHeight(), 80);
    EXPECT_EQ(card->maximumHeight(), 80);
    EXPECT_EQ(card->blocks().size(), 4u);
    EXPECT_EQ(card->dividers().size(), 4u);
    const bool hidden = card == compact;
    // isHidden() is used because the host isn't shown yet: isVisible() would be false for all the
    // blocks, in both cards, and tell nothing.
    for (const auto& [key, block] : card->blocks()) EXPECT_EQ(block->isHidden(), hidden);
    for (QFrame* d : card->dividers()) EXPECT_EQ(d->isHidden(), hidden);
    EXPECT_EQ(card->more()->isHidden(), hidden);
    EXPECT_FALSE(card->gauge()->isHidden());
    EXPECT_EQ(card->dividers()[0]->styleSheet(),
              QStringLiteral("background: ") + theme::current_tokens().line + QStringLiteral("; border: none;"));
  }
  models::OverviewStats s = today(1, 0, 30);
  s.overdue_count = 3;
  compact->render(s, {}, false);
  // The compact card has the same four blocks, only hidden, and render() fills them as well. Code
  // that reads a block therefore needs no check for the compact form.
  EXPECT_EQ(compact->block("overdue")->value_label()->text(), QStringLiteral("3"));

  host.resize(900, 100);
  host.show();
  QSignalSpy asked(full, &OverviewCard::insights_requested);
  EXPECT_EQ(full->more()->text(), QStringLiteral("Insights  \u203A"));
  QTest::mouseClick(full->more(), Qt::LeftButton);
  // Clicked twice to show that the button doesn't latch: a checkable one would be checked after
  // the first click, and the signal must come both times.
  QTest::mouseClick(full->more(), Qt::LeftButton);
  EXPECT_EQ(asked.count(), 2);
  EXPECT_FALSE(full->more()->isChecked());
}

TEST_F(OverviewCardTest, ApplyThemeRestylesButKeepsTheNumbersColours) {
  OverviewCard card;
  models::OverviewStats s = today(1, 0, 30);
  s.overdue_count = 3;
  card.render(s, {}, false);
  // A copy made before the theme changes, to compare with afterwards.
  const QString danger = theme::colors().DANGER;
  theme::apply_theme(qApp, theme::THEMES().back().id);
  card.apply_theme();
  EXPECT_TRUE(card.title()->styleSheet().startsWith(QStringLiteral("QLabel { color: ") + theme::colors().TEXT + ";"));
  EXPECT_EQ(card.sub()->styleSheet(), QStringLiteral("QLabel { color: ") + theme::colors().TEXT_MUTED +
                                          QStringLiteral("; font-size: 12px; background: transparent; }"));
  EXPECT_EQ(card.title()->styleSheet(), QStringLiteral("QLabel { color: ") + theme::colors().TEXT +
                                            QStringLiteral("; font-size: 16px; font-weight: 700; background: transparent; }"));
  // apply_theme() restyles the labels but does not choose the numbers' colours again. The overdue
  // number keeps the colour that render() gave it, even when that belongs to the previous theme.
  EXPECT_EQ(card.block("overdue")->color(), danger);
  EXPECT_TRUE(card.block("overdue")->caption_label()->styleSheet().contains(theme::colors().TEXT_MUTED));
}

}  // namespace
