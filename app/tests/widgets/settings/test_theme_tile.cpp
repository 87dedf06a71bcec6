// The theme picker's groups and tiles: which themes go where, the tile's edge, wash, swatch and
// name in each state, the keyboard's ring, and the ink on a coloured fill.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>

#include "look/theme.h"
#include "tests/support/tab_focus.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/settings/theme_tile.h"

using look_test::near_color;
using widget_test::paint;

namespace {

class ThemeTileTest : public look_test::LookTest {};

std::vector<QString> ids_of(const theme_tile::Group& g) { return g.second; }

TEST_F(ThemeTileTest, GroupsOfTheTwelveThemes) {
  const auto groups = theme_tile::theme_groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "Neutral");
  EXPECT_EQ(ids_of(groups[0]), (std::vector<QString>{"moonlight", "midnight", "graphite", "stone"}));
  EXPECT_EQ(groups[1].first, "Colour");
  EXPECT_EQ(ids_of(groups[1]),
            (std::vector<QString>{"azure", "tide", "aurora", "forest", "honey", "ember", "sakura", "dusk"}));
}

TEST_F(ThemeTileTest, GroupsDropUnknownIdsAndAppendUnnamedOnes) {
  const std::vector<QString> ids = {"zzz", "moonlight", "azure", "midnight", "graphite", "tide", "aaa"};
  const auto groups = theme_tile::theme_groups(ids);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(ids_of(groups[0]), (std::vector<QString>{"moonlight", "midnight", "graphite"})) << "no stone";
  EXPECT_EQ(ids_of(groups[1]), (std::vector<QString>{"azure", "tide", "zzz", "aaa"})) << "in the map's order";
  const auto none = theme_tile::theme_groups({"zzz"});
  EXPECT_TRUE(none[0].second.empty()) << "a group without known ids stays, empty";
  EXPECT_EQ(ids_of(none[1]), (std::vector<QString>{"zzz"}));
}

TEST_F(ThemeTileTest, InkOnAFill) {
  const struct {
    const char* fill;
    const char* ink;
  } cases[] = {{"#808080", "#14161c"}, {"#7F7F7F", "#ffffff"}, {"#FFFFFF", "#14161c"}, {"#FFB74D", "#14161c"},
               {"#4A9FFF", "#14161c"}, {"#000000", "#ffffff"}};
  for (const auto& c : cases) EXPECT_EQ(theme_tile::_ink_on(c.fill).name(), c.ink) << c.fill;
}

struct TileLook {
  const char* what;
  bool checked, hover, keyboard;
};

// The edge's outer pixel column, the body inside it and the swatch, per state; in both looks. The
// keyboard's ring is a line of the text's ink just inside the edge, over the edge and the body of
// the state the tile is in: no accent and no wash, which say chosen.
TEST_F(ThemeTileTest, EdgeWashAndSwatchByState) {
  const theme::ThemeTokens& t = *theme::find_theme("sakura");
  theme::apply_theme(qApp, QStringLiteral("moonlight"));  // the tile paints its own theme regardless
  const QColor ring(theme::current_tokens().text);
  const QColor surface(t.surface_2);
  const auto mixed = [](const QColor& base, const QColor& over, double a) {
    QColor c;
    c.setRgbF(base.redF() * (1 - a) + over.redF() * a, base.greenF() * (1 - a) + over.greenF() * a,
              base.blueF() * (1 - a) + over.blueF() * a);
    return c;
  };
  const QColor accent(t.accent);
  const QColor washed = mixed(surface, accent, 34 / 255.0);
  const TileLook looks[] = {{"rest", false, false, false},    {"hover", false, true, false},
                            {"the keyboard", false, false, true}, {"checked", true, false, false},
                            {"checked and hover", true, true, false}, {"checked and the keyboard", true, false, true}};
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    for (const TileLook& look : looks) {
      QWidget window;
      auto* tile = new ThemeTile(t);
      tile->setParent(&window);
      tile->resize(150, ThemeTile::HEIGHT);
      tile->setChecked(look.checked);
      tile->setAttribute(Qt::WA_UnderMouse, look.hover);
      if (look.keyboard) {
        window.show();
        QApplication::setActiveWindow(&window);
        app_testing::focus_by_tab(tile);
        ASSERT_TRUE(tile->hasFocus());
      }
      const QImage img = paint(*tile);
      const QColor edge = look.checked ? accent : look.hover ? QColor(t.line_strong).lighter(140) : QColor(t.line);
      const QColor body = look.checked ? washed : surface;
      SCOPED_TRACE(std::string(look.what) + (tahoe ? ", glass" : ", minimal"));
      EXPECT_EQ(img.pixelColor(0, 19).alpha(), 0) << "outside R";
      if (look.keyboard) {
        EXPECT_TRUE(near_color(img.pixelColor(1, 19), edge, 2)) << "the edge of its state";
        EXPECT_TRUE(near_color(img.pixelColor(3, 19), ring, 12)) << "the ring in the text's ink inside it";
        EXPECT_TRUE(near_color(img.pixelColor(6, 19), body, 2)) << "the body of its state, unwashed";
      } else {
        EXPECT_TRUE(near_color(img.pixelColor(1, 19), edge, 2)) << "the edge's outer column";
        if (look.checked) {
          EXPECT_TRUE(near_color(img.pixelColor(2, 19), accent, 2)) << "2 px wide";
        }
        EXPECT_TRUE(near_color(img.pixelColor(6, 19), body, 2)) << "body";
        EXPECT_TRUE(near_color(img.pixelColor(148, 19), edge, 2)) << "the right edge at W - 2";
        EXPECT_TRUE(near_color(img.pixelColor(14, 19), accent, 2)) << "first swatch";
        EXPECT_TRUE(near_color(img.pixelColor(19, 19), QColor(t.week), 8)) << "second, over the first";
        EXPECT_TRUE(near_color(img.pixelColor(31, 19), QColor(t.all_time), 2)) << "third";
      }
      EXPECT_EQ(img.pixelColor(149, 19).alpha(), 0);
    }
  }
  EXPECT_EQ(ThemeTile(t).accessibleName(), "Sakura theme");
}

// As Settings shows them: the applied theme's tile chosen, Tab passing over the others. A focused
// tile never looks chosen, in any theme and either look: its ring stands clearly apart in colour
// from the chosen tile's edge (Graphite's accent is near the text's white), its own edge and
// body stay unchosen; and a focused chosen tile's ring stands apart from its own edge.
TEST_F(ThemeTileTest, FocusNeverLooksChosen) {
  const auto apart = [](const QColor& a, const QColor& b) {
    const int r = a.red() - b.red(), g = a.green() - b.green(), bl = a.blue() - b.blue();
    return std::sqrt(double(r * r + g * g + bl * bl));
  };
  constexpr double CLEARLY = 80.0;  // the text's white and Graphite's accent lie 19 apart
  const auto painted = [](const theme::ThemeTokens& tokens, bool chosen, bool focused) {
    QWidget window;
    auto* tile = new ThemeTile(tokens);
    tile->setParent(&window);
    tile->resize(150, ThemeTile::HEIGHT);
    tile->setChecked(chosen);
    if (focused) {
      window.show();
      QApplication::setActiveWindow(&window);
      app_testing::focus_by_tab(tile);
      EXPECT_TRUE(tile->hasFocus());
    }
    return paint(*tile);
  };
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    for (const theme::ThemeTokens& applied : theme::THEMES()) {
      theme::apply_theme(qApp, applied.id);
      SCOPED_TRACE(applied.id.toStdString() + (tahoe ? ", glass" : ", minimal"));
      const QColor chosen_edge = painted(applied, true, false).pixelColor(1, 19);
      ASSERT_TRUE(near_color(chosen_edge, QColor(applied.accent), 2));
      const QColor own_ring = painted(applied, true, true).pixelColor(3, 19);
      EXPECT_GE(apart(own_ring, chosen_edge), CLEARLY) << "the chosen tile's ring beside its edge";
      for (const theme::ThemeTokens& other : theme::THEMES()) {
        if (other.id == applied.id) continue;
        SCOPED_TRACE("Tab on " + other.id.toStdString());
        const QImage img = painted(other, false, true);
        EXPECT_GE(apart(img.pixelColor(3, 19), chosen_edge), CLEARLY) << "the ring beside the chosen edge";
        EXPECT_TRUE(near_color(img.pixelColor(1, 19), QColor(other.line), 2)) << "its edge stays unchosen";
        EXPECT_TRUE(near_color(img.pixelColor(6, 19), QColor(other.surface_2), 2)) << "no wash";
      }
    }
  }
}

TEST_F(ThemeTileTest, NameSizeFitsTheRoom) {
  QFont base(QStringLiteral("DejaVu Sans"));
  const QString name = QStringLiteral("Moonlight");
  const auto advance = [&](int px) {
    QFont f = base;
    f.setBold(true);
    f.setPixelSize(px);
    return QFontMetricsF(f).horizontalAdvance(name);
  };
  const struct {
    int available;
    int size;
    bool cut;
  } cases[] = {{int(std::ceil(advance(13))), 13, false},
               {int(std::ceil(advance(13))) - 1, 12, false},
               {int(std::ceil(advance(12))), 12, false},
               {int(std::ceil(advance(11))), 11, false},
               {int(std::floor(advance(11))) - 1, 11, true}};
  for (const auto& c : cases) {
    const theme_tile::NameFit fit = theme_tile::_fit_name(base, name, c.available);
    EXPECT_EQ(fit.pixel_size, c.size) << c.available;
    EXPECT_EQ(fit.text != name, c.cut) << c.available;
    if (c.cut) {
      EXPECT_TRUE(fit.text.endsWith(QChar(0x2026))) << fit.text.toStdString();
    }
  }
}

// Pixels of the theme's text ink right of the swatch.
int text_pixels(ThemeTile& tile) {
  const QImage img = paint(tile);
  const QColor ink(tile.tokens().text);
  int n = 0;
  for (int y = 8; y < 30; ++y)
    for (int x = 38; x < img.width() - 2; ++x)
      if (near_color(img.pixelColor(x, y), ink, 40)) ++n;
  return n;
}

TEST_F(ThemeTileTest, NoNameUnder49Px) {
  const theme::ThemeTokens& t = *theme::find_theme("stone");
  ThemeTile narrow(t), wide(t);
  narrow.resize(48, ThemeTile::HEIGHT);
  wide.resize(140, ThemeTile::HEIGHT);
  EXPECT_EQ(text_pixels(narrow), 0);
  EXPECT_GT(text_pixels(wide), 20);
  const QImage img = paint(narrow);
  EXPECT_TRUE(near_color(img.pixelColor(16, 19), QColor(t.accent), 2)) << "the swatch still shows";
}

}  // namespace
