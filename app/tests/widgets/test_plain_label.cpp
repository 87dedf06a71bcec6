/*
 * Checks that plain::label builds a label that shows markup as typed characters and takes its
 * size, weight and colour from the style it is given, with defaults for what is left out.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "look/theme.h"
#include "tests/look/look_test_support.h"
#include "widgets/plain.h"

namespace {

class PlainLabel : public look_test::LookTest {};

TEST_F(PlainLabel, ShowsPlainTextInItsOwnSizeWeightAndColour) {
  theme::apply_theme(qApp, QStringLiteral("moonlight"));
  const QColor ink(theme::colors().TEXT);
  struct Case {
    plain::LabelStyle style;
    int px;
    QFont::Weight weight;
    QColor color;
  };
  // The theme's text colour is read after the theme is applied, since two of the cases below fall
  // back to it.
  const Case cases[] = {
      {{}, 13, QFont::Medium, ink},
      {{.size = 18, .weight = 700, .color = ""}, 18, QFont::Bold, ink},
      {{.size = 12, .weight = 600, .color = "#4A9FFF"}, 12, QFont::DemiBold, QColor("#4a9fff")},
      // A colour from another device enters the sheet only as a colour; else the text colour.
      {{.color = "red; background: url(x)"}, 13, QFont::Medium, ink},
      {{.color = "red"}, 13, QFont::Medium, QColor(Qt::red)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QLabel> l(plain::label(QStringLiteral("a & <b>b</b>"), c.style));
    // A style sheet reaches the font and the palette only once the widget is polished, which
    // otherwise happens at its first show.
    l->ensurePolished();
    EXPECT_EQ(l->font().pixelSize(), c.px);
    EXPECT_EQ(l->font().weight(), c.weight);
    EXPECT_EQ(l->palette().color(QPalette::WindowText), c.color) << c.style.color.toStdString();
    EXPECT_FALSE(l->styleSheet().contains(QStringLiteral("url")));
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(l->text(), QStringLiteral("a & <b>b</b>"));
    // Without a parent nobody else deletes the label, which is why it is held in a unique_ptr.
    EXPECT_EQ(l->parent(), nullptr);
  }
}

}  // namespace
