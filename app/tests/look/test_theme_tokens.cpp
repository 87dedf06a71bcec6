// The themes' tokens: the colour texts, the twelve records against a table reckoned apart, and
// the helpers that follow the look.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <test_locations.h>

#include "tests/look/look_test_support.h"
#include "look/theme.h"

namespace {

using theme::ThemeTokens;

// A8, B8 and FF are read as hex pairs and printed as 168, 184 and 255, while the alpha goes out
// with three decimals, so 0.2 becomes 0.200. An unreadable colour turns black, but the alpha
// passed in is kept.
TEST(ThemeColourTexts, RgbaWritesThreeDecimalsAndReadsBlackWhenUnreadable) {
  struct Case {
    const char* color;
    double alpha;
    const char* want;
  } cases[] = {
      {"#A8B8FF", 0.2, "rgba(168, 184, 255, 0.200)"},
      {"#16161F", 0.86, "rgba(22, 22, 31, 0.860)"},
      {"#8FB8FF", 0.22, "rgba(143, 184, 255, 0.220)"},
      {"#80A8B8FF", 1.0, "rgba(168, 184, 255, 1.000)"},  // its own alpha is ignored
      {"#FFFFFF", 1.5, "rgba(255, 255, 255, 1.500)"},    // not clamped
      {"nope", 0.5, "rgba(0, 0, 0, 0.500)"},
  };
  for (const Case& c : cases) EXPECT_EQ(theme::_rgba(c.color, c.alpha).toStdString(), c.want) << c.color;
}

// Each channel is base + (over - base) * amount. For the first row red goes from 34 towards 168,
// 34 + 134 * 0.3 = 74.2, which gives 74 or 4a; blue reaches 111.5 and rounds to the even 112 or
// 70. An amount of 1.7 acts as 1 and one of -0.5 as 0, so the ends return the two colours
// themselves.
TEST(ThemeColourTexts, SolidMixRoundsHalfToEvenAndClampsItsAmount) {
  struct Case {
    const char* base;
    const char* over;
    double amount;
    const char* want;
  } cases[] = {
      {"#222232", "#A8B8FF", 0.3, "#4a4f70"},   // moonlight line
      {"#222232", "#A8B8FF", 0.52, "#68709d"},  // moonlight line_strong
      {"#16304C", "#4DA3FF", 0.3, "#265282"},   // 38.5 and 82.5 go to 38 and 82
      {"#29203C", "#B9A2FF", 0.3, "#544776"},   // 118.5 goes to 118
      {"#222232", "#A8B8FF", 1.7, "#a8b8ff"},  {"#222232", "#A8B8FF", -0.5, "#222232"},
      {"nope", "#FFFFFF", 0.5, "#808080"},  // 127.5 goes to 128 from black
  };
  for (const Case& c : cases)
    EXPECT_EQ(theme::_solid_mix(c.base, c.over, c.amount).toStdString(), c.want) << c.base << " " << c.amount;
}

// Every field of a record, in declaration order, beside its name.
std::vector<std::pair<const char*, QString>> fields_of(const ThemeTokens& t) {
  // The order here must be the column order of theme_tokens.tsv, because the table test pairs both
  // by index. A new token needs a row here, a column there and a new count in that test.
  return {{"id", t.id},
          {"name", t.name},
          {"bg", t.bg},
          {"bg_elevated", t.bg_elevated},
          {"surface", t.surface},
          {"surface_2", t.surface_2},
          {"glass", t.glass},
          {"glass_hover", t.glass_hover},
          {"panel", t.panel},
          {"panel_soft", t.panel_soft},
          {"panel_strong", t.panel_strong},
          {"panel_muted", t.panel_muted},
          {"border", t.border},
          {"border_strong", t.border_strong},
          {"line", t.line},
          {"line_strong", t.line_strong},
          {"text", t.text},
          {"text_muted", t.text_muted},
          {"text_dim", t.text_dim},
          {"accent", t.accent},
          {"week", t.week},
          {"all_time", t.all_time},
          {"danger", t.danger},
          {"success", t.success},
          {"tint", t.tint},
          {"chip", t.chip},
          {"chip_active", t.chip_active},
          {"drop_fill", t.drop_fill},
          {"scroll", t.scroll}};
}

TEST(ThemeTable, EveryTokenOfTheTwelveThemesMatchesTheTableReckonedApart) {
  QFile file(QStringLiteral(ORVANE_TEST_GOLDEN_DIR "/theme_tokens.tsv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Skipping empty parts drops the piece after a final newline, which would otherwise count as a
  // thirteenth theme. The split at tabs below keeps empty cells, so a blank value cannot shift the
  // columns after it.
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  const QStringList header = lines.takeFirst().split('\t');
  const auto& themes = theme::THEMES();
  ASSERT_EQ(themes.size(), 12u);
  ASSERT_EQ(lines.size(), 12);
  for (size_t i = 0; i < themes.size(); ++i) {
    // Line i is held against theme i, so the file has to list the themes in the order of THEMES().
    const QStringList want = lines[static_cast<int>(i)].split('\t');
    const auto got = fields_of(themes[i]);
    // Both sizes are asserted before the loop, since it indexes the header, the wanted cells and
    // the fields with the same f.
    ASSERT_EQ(want.size(), 29);
    ASSERT_EQ(got.size(), 29u);
    for (size_t f = 0; f < got.size(); ++f) {
      // Comparing the names too makes a swapped or renamed column fail as such, rather than as a
      // wrong colour.
      EXPECT_EQ(header[static_cast<int>(f)].toStdString(), got[f].first);
      EXPECT_EQ(got[f].second, want[static_cast<int>(f)]) << want[0].toStdString() << "." << got[f].first;
    }
  }
}

// Only ember departs from the common danger colour, and only forest and aurora from the common
// success colour; the other themes must carry the shared values.
TEST(ThemeTable, OverridesOfDangerAndSuccess) {
  for (const ThemeTokens& t : theme::THEMES()) {
    QString danger = t.id == "ember" ? "#FF5252" : "#FF6B6B";
    QString success = t.id == "forest" ? "#A5D6A7" : t.id == "aurora" ? "#8AF0B4" : "#81C784";
    EXPECT_EQ(t.danger, danger) << t.id.toStdString();
    EXPECT_EQ(t.success, success) << t.id.toStdString();
  }
}

// Addresses are compared, not contents: a lookup has to hand out the record inside the table, so
// that callers can keep the pointer and compare themes by it. An unknown id gives null from
// find_theme but the first record from theme_or_default.
TEST(ThemeTable, LookupsShareOneRecordAndFallBackToMoonlight) {
  const ThemeTokens* azure = theme::find_theme("azure");
  ASSERT_NE(azure, nullptr);
  EXPECT_EQ(azure, &theme::THEMES()[1]);
  EXPECT_EQ(azure->name, "Deep Blue");
  EXPECT_EQ(theme::find_theme("nope"), nullptr);
  EXPECT_EQ(&theme::theme_or_default("nope"), &theme::THEMES().front());
  EXPECT_EQ(&theme::current_tokens(), &theme::current_tokens());
}

// An empty subclass gives these tests a suite name of their own while they keep the set-up of
// LookTest.
class ThemeLook : public look_test::LookTest {};

// With tahoe on, the radius passes through unchanged. With it off, it is capped at 12, so 24 and
// 12.5 both become 12 while 8 stays 8.
TEST_F(ThemeLook, CornerFollowsTheLook) {
  struct Case {
    bool tahoe;
    double radius;
    double want;
  } cases[] = {{true, 24, 24}, {false, 24, 12.0}, {true, 8, 8}, {false, 8, 8}, {false, 12.5, 12.0}};
  for (const Case& c : cases) {
    theme::set_tahoe(c.tahoe);
    EXPECT_DOUBLE_EQ(theme::corner(c.radius), c.want) << c.tahoe << " " << c.radius;
  }
}

TEST_F(ThemeLook, SheetPanelBackgroundInBothLooks) {
  const ThemeTokens& moon = theme::THEMES().front();
  theme::set_tahoe(true);
  EXPECT_EQ(theme::sheet_panel_background(moon).toStdString(),
            "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(168, 184, 255, 0.220), stop:0.45 rgba(168, "
            "184, 255, 0.160), stop:1 rgba(168, 184, 255, 0.120))");
  // The flat colour has the alpha of the gradient's middle stop, 0.160.
  theme::set_tahoe(false);
  EXPECT_EQ(theme::sheet_panel_background(moon).toStdString(), "rgba(168, 184, 255, 0.160)");
}

// The alpha here is a whole number up to 255, unlike the fraction that _rgba takes, and it is
// opaque when left out.
TEST(ThemeHelpers, QcolorSetsTheAlpha) {
  QColor c = theme::qcolor("#8FB8FF", 128);
  EXPECT_EQ(c, QColor(143, 184, 255, 128));
  EXPECT_EQ(theme::qcolor("#8FB8FF").alpha(), 255);
}

class BackgroundWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { theme::paint_window_background(this); }
};

TEST_F(ThemeLook, WindowBackgroundIsTheThemesOpaqueBg) {
  // The paint call receives the widget and no tokens, so ember's colour can reach the window only
  // through the theme applied here.
  theme::apply_theme(qApp, "ember");
  BackgroundWindow w;
  w.resize(16, 16);
  // grab() renders the widget through its paintEvent without showing it on a screen.
  QImage img = w.grab().toImage();
  EXPECT_EQ(img.pixelColor(8, 8), QColor("#140A0A"));
  // A pixel in the outermost corner shows that the fill reaches the edges and is not rounded off.
  EXPECT_EQ(img.pixelColor(0, 15), QColor("#140A0A"));
}

}  // namespace
