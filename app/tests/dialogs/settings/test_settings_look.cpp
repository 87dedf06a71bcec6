// The Settings sheet's look as painted: the corners of its groups, app block, tab strip, pill and
// frame in both looks, its texts' fonts and colours, and a theme picked with the sheet open.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include "look/theme.h"
#include "tests/dialogs/settings/settings_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/settings/theme_tile.h"

namespace {

using look_test::near_color;
using settings_testing::SettingsDialog;

class SettingsLook : public settings_testing::SettingsSheet {};

QImage rendered(QWidget* widget, const QColor& ground) {
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(ground);
  widget->render(&image, QPoint(), QRegion(),
                 widget->isWindow() ? QWidget::DrawWindowBackground | QWidget::DrawChildren : QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

enum class Edge { Top, LeftFromBottom };

// Where the outline along an edge, from its corner on, starts to run straight: read from how much
// of a black and a white ground shows through. An outline drawn on the pixel's edge runs straight
// from its radius on; one stroked on the half pixel, as the sheet's own frame, one pixel later.
int straight_from(QWidget* widget, Edge edge) {
  const QImage on_black = rendered(widget, Qt::black);
  const QImage on_white = rendered(widget, Qt::white);
  const auto open = [&](int i) {
    const QPoint at = edge == Edge::Top ? QPoint(i, 0) : QPoint(0, widget->height() - 1 - i);
    return (qGreen(on_white.pixel(at)) - qGreen(on_black.pixel(at))) / 255.0;
  };
  constexpr int FAR = 40;  // well past any corner here
  const double straight = open(FAR);
  int from = FAR;
  while (from > 0 && open(from - 1) <= straight + 0.02) --from;
  return from;
}

QWidget* general_page(SettingsDialog& d) { return qobject_cast<QScrollArea*>(d._pages->widget(0))->widget(); }

// The General page's app block and its Help group.
std::pair<QWidget*, QWidget*> block_and_help(SettingsDialog& d) {
  const QLayout* column = general_page(d)->layout();
  return {column->itemAt(0)->widget(), column->itemAt(3)->widget()};
}

std::unique_ptr<SettingsDialog> shown(std::unique_ptr<SettingsDialog> d) {
  d->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return d->_tab_pill->isVisible() && d->_tab_pill->width() > 40; }));
  return d;
}

TEST_F(SettingsLook, CornersInEachLook) {
  struct Case {
    bool tahoe;
    int group;
    int frame;  // the sheet painter's, stroked on the half pixel
  };
  // Qt draws no style-sheet background under a translucent window, so the frame is the sheet
  // painter's: 16 flat, the glass sheet's 20 in the Tahoe look.
  for (const Case& c : {Case{false, 12, 16 + 1}, Case{true, 14, 20 + 1}}) {
    SCOPED_TRACE(c.tahoe ? "tahoe" : "minimal");
    theme::set_tahoe(c.tahoe);
    auto d = shown(open());
    const auto [block, help] = block_and_help(*d);
    EXPECT_EQ(block->objectName(), "settingsGroup");
    EXPECT_EQ(straight_from(block, Edge::Top), c.group);
    EXPECT_EQ(straight_from(help, Edge::Top), c.group);
    EXPECT_EQ(straight_from(help, Edge::LeftFromBottom), c.group);
    EXPECT_EQ(straight_from(d->_tab_bar, Edge::Top), 13);
    EXPECT_EQ(straight_from(d->_tab_pill, Edge::Top), 10);
    EXPECT_EQ(straight_from(d.get(), Edge::LeftFromBottom), c.frame);
  }
}

TEST_F(SettingsLook, TheAppBlockFollowsTheLookAsTheGroupsDo) {
  auto d = shown(open());
  const auto [block, help] = block_and_help(*d);
  // Both at half their height, where the Tahoe gradient stands at the same stop.
  const auto face = [](QWidget* w) { return rendered(w, Qt::black).pixelColor(6, w->height() / 2); };
  for (bool tahoe : {true, false}) {
    theme::set_tahoe(tahoe);
    d->refresh_look();
    SCOPED_TRACE(tahoe ? "tahoe" : "minimal");
    EXPECT_EQ(straight_from(block, Edge::Top), tahoe ? 14 : 12);
    EXPECT_EQ(straight_from(help, Edge::Top), tahoe ? 14 : 12);
    EXPECT_TRUE(near_color(face(block), face(help), 2));
  }
}

TEST_F(SettingsLook, TextsTakeTheirFontsAndColours) {
  auto d = shown(open());
  const theme::ThemeTokens& t = theme::current_tokens();
  QWidget* page = general_page(*d);
  struct Case {
    QString name;
    int pixels;
    int weight;
    QString colour;
  };
  const std::vector<Case> cases = {
      {"settingsAppName", 20, 700, t.text},
      {"settingsCaption", 12, 700, t.text_muted},
      {"settingsTitle", 14, 600, t.text},
      {"settingsNote", 12, 400, t.text_muted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    auto* label = page->findChild<QLabel*>(c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font().pixelSize(), c.pixels);
    EXPECT_EQ(label->font().weight(), c.weight);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(c.colour));
  }
  EXPECT_EQ(page->findChild<QLabel*>("settingsCaption")->contentsMargins().left(), 4);
}

TEST_F(SettingsLook, AThemePickedWithTheSheetOpenRecoloursItAtOnce) {
  auto d = shown(open({.theme_id = "moonlight"}));
  QObject::connect(d.get(), &SettingsDialog::theme_changed, [](const QString& id) { theme::apply_theme(qApp, id); });
  const theme::ThemeTokens before = theme::current_tokens();
  d->_theme_buttons.at("ember")->click();
  const theme::ThemeTokens& t = theme::current_tokens();
  ASSERT_EQ(t.id, "ember");
  for (const auto& [now, was] : {std::pair{t.accent, before.accent}, {t.line, before.line}, {t.bg, before.bg}})
    ASSERT_NE(QColor(now), QColor(was));
  // Every theme writes its texts in the same inks; they still come from the theme in force.
  QWidget* page = general_page(*d);
  const std::vector<std::pair<QString, QString>> inks = {{"settingsAppName", t.text},
                                                         {"settingsCaption", t.text_muted},
                                                         {"settingsTitle", t.text},
                                                         {"settingsNote", t.text_muted}};
  for (const auto& [name, colour] : inks) {
    for (const QLabel* label : page->findChildren<QLabel*>(name))
      EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(colour)) << name.toStdString();
  }
  const QImage pill = rendered(d->_tab_pill, Qt::black);
  EXPECT_TRUE(near_color(pill.pixelColor(pill.width() / 2, pill.height() / 2), QColor(t.accent), 1));
  // The chosen tab's text stands in the background colour over the pill.
  QPushButton* tab = d->_tab_buttons[0].second;
  const QImage text = widget_test::paint(*tab);
  EXPECT_TRUE(near_color(widget_test::strongest_ink(text, 0, tab->width(), 0, tab->height()), QColor(t.bg), 2));
  const auto [block, help] = block_and_help(*d);
  for (QWidget* group : {block, help}) {
    const QImage face = rendered(group, Qt::black);
    EXPECT_TRUE(near_color(face.pixelColor(face.width() / 2, 0), QColor(t.line), 1));
  }
  auto* rule = help->findChild<QFrame*>("settingsRule");
  ASSERT_NE(rule, nullptr);
  const QImage line = rendered(rule, Qt::black);
  EXPECT_TRUE(near_color(line.pixelColor(line.width() / 2, 0), QColor(t.line), 1));
}

}  // namespace
