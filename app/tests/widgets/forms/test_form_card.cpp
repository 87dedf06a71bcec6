// Form cards: row sizes and widths, captions, hairlines between visible rows; section captions.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <memory>
#include <set>

#include "look/theme.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/controls.h"
#include "widgets/forms/form_card.h"

using controls::_color;
using controls::_lerp;
using widget_test::paint;

namespace {

class FormCards : public look_test::LookTest {};

// The width is set by `resize` only and is not a limit, so any minimum or maximum width found
// later comes from the card. The widget has no parent until the card's layout takes it.
QWidget* control(int min_height = 40, int width = 100) {
  auto* w = new QWidget;
  w->setMinimumHeight(min_height);
  w->resize(width, min_height);
  return w;
}

// The rows along the middle of the card that carry a hairline.
std::set<int> hairlines(FormCard& card) {
  const theme::ThemeTokens& t = theme::current_tokens();
  // The hairline is an opaque blend, seven tenths of the way from the surface to the line colour,
  // so exact equality can find it.
  const QColor hair = _lerp(_color(t.surface), _color(t.line), 0.7);
  const QImage img = paint(card);
  std::set<int> ys;
  // The first and last pixel rows are the card's own edge and are left out.
  for (int y = 1; y < img.height() - 1; ++y) {
    if (img.pixelColor(card.width() / 2, y) != hair) continue;
    ys.insert(y);
    // On a card 400 px wide the line runs from pixel 18 to pixel 381, the last one being width -
    // 19. The checks at 16 and width - 16 fall outside both ends.
    EXPECT_EQ(img.pixelColor(18, y), hair) << "from 18 px in";
    EXPECT_EQ(img.pixelColor(card.width() - 19, y), hair) << "to 18 px in";
    EXPECT_NE(img.pixelColor(16, y), hair);
    EXPECT_NE(img.pixelColor(card.width() - 16, y), hair);
  }
  return ys;
}

TEST_F(FormCards, RowHeightsAndControlWidths) {
  FormCard card;
  EXPECT_EQ(card.objectName(), QStringLiteral("FormCard"));
  QWidget* standard = control(40, 120);
  QWidget* tall = control(50, 120);
  QWidget* own = control(40, 120);
  QWidget* zero = control(40, 120);
  QWidget* wide = control(40, 120);
  // A row needs its control plus 8 px above and below, but at least 58. A control of 40 would need
  // 56 and is raised to 58; one of 50 gives 66.
  EXPECT_EQ(card.add_row(QStringLiteral("Effort"), standard)->minimumHeight(), 58);
  EXPECT_EQ(card.add_row(QStringLiteral("Tall"), tall)->minimumHeight(), 66);
  // An absent width and a width of 0 both leave the control's limits alone, while giving no option
  // at all fixes it at 288.
  card.add_row(QStringLiteral("Project"), own, {.control_width = std::nullopt});
  card.add_row(QStringLiteral("Zero"), zero, {.control_width = 0});
  card.add_row(QStringLiteral("Schedule"), wide, {.control_width = 300});
  EXPECT_EQ(standard->minimumWidth(), 288);
  EXPECT_EQ(standard->maximumWidth(), 288);
  EXPECT_EQ(own->maximumWidth(), QWIDGETSIZE_MAX) << "nothing leaves the width alone";
  EXPECT_EQ(zero->maximumWidth(), QWIDGETSIZE_MAX);
  EXPECT_EQ(wide->maximumWidth(), 300);
  EXPECT_EQ(card.rows().size(), 5);

  // Slot 0 of the row's layout holds the label and slot 1 the control, which the other tests rely
  // on too.
  auto* line = static_cast<QHBoxLayout*>(card.rows().at(0)->layout());
  EXPECT_EQ(line->contentsMargins(), QMargins(18, 8, 14, 8));
  EXPECT_EQ(line->spacing(), 12);
  EXPECT_EQ(line->itemAt(1)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(FormCards, CaptionsAndLabels) {
  FormCard card;
  // What this returns depends on the row: the title label itself, a holder with title and caption
  // inside, or the check box that was passed in.
  auto label_of = [](QWidget* row) { return row->layout()->itemAt(0)->widget(); };

  // The markup in the title shows whether it is treated as text. With Qt's automatic format the
  // tags would vanish and the word would turn bold.
  QWidget* plain = card.add_row(QStringLiteral("<b>List</b>"), control());
  auto* title = qobject_cast<QLabel*>(label_of(plain));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(title->styleSheet(),
            QStringLiteral("font-size: 14px; font-weight: 600; color: ") + theme::colors().TEXT + ";");

  QWidget* empty = card.add_row(QStringLiteral("Due"), control(), {.caption = QString()});
  EXPECT_NE(qobject_cast<QLabel*>(label_of(empty)), nullptr) << "an empty caption is none";
  // A single label means that no blank second one was added, which would push the title off
  // centre.
  EXPECT_EQ(empty->findChildren<QLabel*>().size(), 1);

  QWidget* captioned = card.add_row(QStringLiteral("Work on"), control(), {.caption = QStringLiteral("Mon to Fri")});
  // The title was created first, so index 1 is the caption.
  const auto labels = label_of(captioned)->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels.at(1)->text(), QStringLiteral("Mon to Fri"));
  EXPECT_EQ(labels.at(1)->textFormat(), Qt::PlainText);
  EXPECT_FALSE(labels.at(1)->wordWrap());
  EXPECT_EQ(labels.at(1)->styleSheet(), QStringLiteral("font-size: 12px; color: ") + theme::colors().TEXT_MUTED + ";");
  EXPECT_EQ(captioned->layout()->itemAt(0)->alignment(), Qt::AlignVCenter);

  auto* check = new QCheckBox(QStringLiteral("Due"));
  // A widget given as the label stands in the row as it is, and the caption is dropped, so the row
  // holds no `QLabel`.
  QWidget* boxed = card.add_row(check, control(), {.caption = QStringLiteral("ignored")});
  EXPECT_EQ(label_of(boxed), check);
  EXPECT_TRUE(boxed->findChildren<QLabel*>().isEmpty());
}

TEST_F(FormCards, HairlinesAboveVisibleRowsButTheFirst) {
  FormCard card;
  QWidget* a = card.add_row(QStringLiteral("A"), control());
  auto* block = new QWidget;
  block->setFixedHeight(30);
  // The block takes up height between the rows but is not counted in `rows()` and gets no line of
  // its own.
  card.add_widget(block);
  QWidget* b = card.add_row(QStringLiteral("B"), control());
  QWidget* c = card.add_row(QStringLiteral("C"), control());
  EXPECT_EQ(card.rows(), (QList<QWidget*>{a, b, c}));
  card.resize(400, card.sizeHint().height());
  card.show();
  // The rows' positions are read below, so the layout must have run first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

  // A line sits at the top pixel of its row. With rows of 58 and the block of 30, B starts at 88
  // and C at 146.
  EXPECT_EQ(hairlines(card), (std::set<int>{b->y(), c->y()})) << "none above the first row or the block";
  EXPECT_EQ(block->y(), a->height());

  b->hide();
  QTest::qWait(0);
  // Activating the layout moves the rows at once; otherwise `c->y()` could still be the place from
  // before B was hidden.
  card.layout()->activate();
  EXPECT_EQ(hairlines(card), (std::set<int>{c->y()}));

  b->show();
  // With A hidden, B is the topmost visible row and still keeps its line, since the exception
  // belongs to the row and not to the position.
  a->hide();
  card.layout()->activate();
  EXPECT_EQ(hairlines(card), (std::set<int>{b->y(), c->y()})) << "the first row added stays the first";

  FormCard single;
  single.add_row(QStringLiteral("Only"), control());
  single.resize(400, 58);
  EXPECT_TRUE(hairlines(single).empty());
}

TEST(SectionCaption, CapitalsAndStyle) {
  // The caption comes back without a parent, so the caller owns it and the smart pointer deletes
  // it.
  std::unique_ptr<QLabel> label(fields::section_caption(QStringLiteral("Color & <i>tags</i>")));
  EXPECT_EQ(label->parent(), nullptr);
  // Capitals are applied to the whole string, tags included, and the ampersand stays as typed.
  EXPECT_EQ(label->text(), QStringLiteral("COLOR & <I>TAGS</I>"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  const QString sheet = label->styleSheet();
  EXPECT_EQ(sheet, QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px; color: ") +
                       theme::colors().TEXT_MUTED + "; padding-left: 4px;");
  // The label is never shown, so the style sheet has to be applied by hand before `font()`
  // reflects it.
  label->ensurePolished();
  EXPECT_EQ(label->font().pixelSize(), 11);
  EXPECT_EQ(label->font().weight(), QFont::Bold);
  EXPECT_EQ(label->font().letterSpacing(), 1.0);
  // The type matters as much as the number: 1.0 as a percentage would squeeze the letters together
  // and not add a pixel.
  EXPECT_EQ(label->font().letterSpacingType(), QFont::AbsoluteSpacing);
}

}  // namespace
