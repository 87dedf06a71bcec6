// The onboarding sheet dressed by the application's sheet: colours and sizes after a theme pick,
// the panels' background and radius per look, the help icon, the cards rebuilt, no restyle of
// anything else when nothing changed, and the same through the real window's setters.
#include <gtest/gtest.h>

#include <QFrame>
#include <QTest>

#include <map>
#include <memory>
#include <set>

#include "look/theme.h"
#include "look/theme_qss.h"
#include "seam/store.h"
#include "tests/look/look_test_support.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/test_store_support.h"
#include "tests/views/onboarding/onboarding_test_support.h"
#include "tests/widgets/widget_test_support.h"
#include "tests/windows/window_test_support.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/tasks/task_card.h"
#include "widgets/onboarding/look_option.h"
#include "widgets/onboarding/onboarding_segmented.h"
#include "widgets/settings/theme_tile.h"
#include "windows/main_window.h"

namespace {

namespace ob = widgets::onboarding;
using views::OnboardingSheet;

// Counts the style events each widget receives while it lives.
class StyleEvents : public QObject {
 public:
  // Installed on the application object, the filter sees events bound for every widget, not just
  // those of one sheet. A restyle that spills outside the sheet is caught too.
  StyleEvents() { qApp->installEventFilter(this); }
  ~StyleEvents() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange && watched->isWidgetType()) hit.insert(watched);
    // Returning false lets the event go on to its receiver, so watching doesn't alter the restyle
    // being measured.
    return false;
  }
  // A set keeps one entry per widget however many style changes it gets; the test asks who was
  // touched, not how often.
  std::set<QObject*> hit;
};

class ObStyling : public onboarding_testing::OnboardingFixture {
 protected:
  // The theme goes on before the host opens, so each test starts from a window already dressed in
  // moonlight.
  void SetUp() override {
    StoreFixture::SetUp();
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    open_host();
  }
  // Theme and look belong to the application, not to the fixture, so a test that switched them
  // would leak into the next one. The host closes first, then the flag is set, then the theme
  // applied, the same order the tahoe handler below uses.
  void TearDown() override {
    close_host();
    theme::set_tahoe(true);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    StoreFixture::TearDown();
  }
  // Builds a new sheet over the host window, reading its settings from the test store. The fixture
  // owns it, so the returned reference holds only until the next call or teardown.
  OnboardingSheet& shown(int step) {
    sheet = std::make_unique<OnboardingSheet>(
        window.get(), [this](const std::string& key) { return store->get_meta(key); }, &shots);
    sheet->show();
    sheet->_show_step(step, false);
    // Delivers the pending layout requests now, so positions and sizes are settled before a test
    // grabs pixels, without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return *sheet;
  }
  // The colour at the middle of `w` as painted inside the sheet.
  QColor at(QWidget* w, QPoint p) const { return sheet->grab().toImage().pixelColor(w->mapTo(sheet.get(), p)); }

};

TEST_F(ObStyling, TheSheetFollowsAThemePickAtOnce) {
  OnboardingSheet& s = shown(2);
  // The window's setter, standing in: the application wears the theme before the signal returns.
  QObject::connect(&s, &OnboardingSheet::theme_changed, &s, [](const QString& id) { theme::apply_theme(qApp, id); });
  // Two picks, neither the starting moonlight: the second pass has to replace colours the first
  // one set, which a sheet dressed only once would fail.
  for (const char* id : {"forest", "honey"}) {
    SCOPED_TRACE(id);
    for (const auto& [tid, tile] : s.theme_tiles)
      if (tid == QLatin1String(id)) tile->click();
    // Read after the click. The handler has run by then, so these are the picked theme's tokens,
    // and the assert below stops the test before it compares against the wrong ones.
    const theme::ThemeTokens& t = theme::current_tokens();
    ASSERT_EQ(t.id, QLatin1String(id));
    struct Label {
      const char* name;
      QString colour;
      int px;
      bool bold;
    };
    const Label labels[] = {{"obKicker", t.accent, 12, true}, {"obHero", t.text, 28, true},
                            {"obTitle", t.text, 24, true},   {"obBody", t.text_muted, 14, false},
                            {"obNote", t.text_muted, 13, false}, {"obValue", t.text, 13, true},
                            {"obBigTime", t.accent, 20, true}};
    for (const Label& l : labels) {
      SCOPED_TRACE(l.name);
      auto* label = s.findChild<QLabel*>(QString::fromLatin1(l.name));
      ASSERT_TRUE(label);
      // Style sheet fonts and colours arrive when a widget is polished, which Qt may put off until
      // it is shown. Labels on pages not yet visited need the push.
      label->ensurePolished();
      EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(l.colour));
      EXPECT_EQ(label->font().pixelSize(), l.px);
      EXPECT_EQ(label->font().bold(), l.bold);
    }
    // The pill of the theme page's neighbour, the week step, in the accent.
    QFrame* pill = s.week_choice->_pill;
    pill->ensurePolished();
    // The pill sits on step 3, so that page must be showing and laid out before its middle is
    // sampled. Step 2 comes back afterwards for the next tile click.
    s._show_step(3, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(look_test::near_color(at(pill, pill->rect().center()), QColor(t.accent), 2));
    s._show_step(2, false);
    // The help icon: muted while out, the accent while pressed in.
    const QIcon icon = s.defaults_help_button->icon();
    // Scans row by row for the first fully opaque pixel. Softened edge pixels carry partial alpha
    // and are passed over; an icon with no solid pixel gives an invalid colour.
    auto ink = [&icon](QIcon::State state) {
      const QImage image = icon.pixmap(QSize(14, 18), 1.0, QIcon::Normal, state).toImage();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y);
      return QColor();
    };
    EXPECT_TRUE(look_test::near_color(ink(QIcon::Off), QColor(t.text_muted), 2));
    EXPECT_TRUE(look_test::near_color(ink(QIcon::On), QColor(t.accent), 2));
  }
  // The titles are the headings: no other heading is added.
  EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("sheetHeading")), nullptr);
}

TEST_F(ObStyling, PanelsTakeTheLookTheirSheetTells) {
  OnboardingSheet& s = shown(7);
  QObject::connect(&s, &OnboardingSheet::tahoe_changed, &s, [](bool on) {
    theme::set_tahoe(on);
    theme::apply_theme(qApp, theme::active_theme());
  });
  auto* summary = s.findChild<QFrame*>(QStringLiteral("obSummary"));
  auto* help = s.findChild<QFrame*>(QStringLiteral("obHelpBox"));
  auto* preview = s.findChild<QFrame*>(QStringLiteral("obPreview"));
  // Minimal comes first, so the tahoe pass is sure to begin with a real change of look.
  for (bool tahoe : {false, true}) {
    SCOPED_TRACE(tahoe);
    (tahoe ? s.tahoe_option : s.minimal_option)->click();
    for (QFrame* panel : {summary, help, preview}) EXPECT_EQ(panel->property("look"), theme::settings_group_look(tahoe));
    // Flat: panel_soft painted plainly; glass: its gradient, lighter at the top than lower down.
    const QImage image = s.grab().toImage();
    // Both samples lie at mid-width, away from the corners, with three rows between them and the
    // panel's edge: in a panel 100 high, y is 3 and 96.
    const QPoint top = summary->mapTo(&s, QPoint(summary->width() / 2, 3));
    const QPoint low = summary->mapTo(&s, QPoint(summary->width() / 2, summary->height() - 4));
    if (tahoe) {
      EXPECT_NE(image.pixelColor(top), image.pixelColor(low));
    } else {
      EXPECT_TRUE(look_test::near_color(image.pixelColor(top), image.pixelColor(low), 1));
    }
    // The panel is painted over the sheet's own background.
    const QColor sheet_bg = image.pixelColor(summary->mapTo(&s, QPoint(-3, summary->height() / 2)));
    EXPECT_FALSE(look_test::near_color(image.pixelColor(low), sheet_bg, 2));
  }
}

TEST_F(ObStyling, RestyleRebuildsTheCardsAndTouchesNothingElseWhenNothingChanged) {
  OnboardingSheet& s = shown(6);
  s._push = 3;
  s._minutes = 90;
  s._show_values(false);
  // A QPointer turns null when its card is deleted. A new card that happened to land at the old
  // address therefore can't pass for the old one.
  QPointer<TaskCard> length = s.length_card, push = s.push_card;
  // Created only after the sheet is shown and its values set, so the style changes of that
  // preparation aren't recorded.
  StyleEvents events;
  s.restyle();
  // Delivers whatever the restyle posted while the filter is still listening.
  QCoreApplication::sendPostedEvents();
  EXPECT_NE(s.length_card, length);
  EXPECT_NE(s.push_card, push);
  // The rebuilt cards must carry the values over: 90 minutes reads as 1h 30m, and a push of 3 as 3
  // days.
  EXPECT_EQ(s.length_chip()->text(), "1h 30m");
  EXPECT_EQ(s.push_card->push_button()->text(), "Push 3 days");
  for (QObject* hit : events.hit) {
    bool in_card = false;
    // Climbs from the widget itself to the top, so a card counts as well as anything nested in it.
    // The members already point at the new cards here.
    for (QObject* o = hit; o; o = o->parent()) in_card |= o == s.length_card || o == s.push_card;
    EXPECT_TRUE(in_card) << hit->metaObject()->className() << " " << hit->objectName().toStdString();
  }
}

// ---- Through the real window ----

class ObWindow : public window_testing::LookRestoringFixture {
 protected:
  class Parts : public window_testing::ForwardingParts {
   public:
    // Hands the window a real sheet, which is what lets the cast in open() succeed.
    views::OnboardingSheetBase* onboarding_sheet(QWidget* parent, views::MetaReader read,
                                                 app::Scheduler* scheduler) override {
      return new views::OnboardingSheet(parent, std::move(read), scheduler);
    }
  };
  OnboardingSheet& open() {
    window = std::make_unique<main_window::MainWindow>(
        *store, nullptr, main_window::MainWindowOptions{.require_login = false, .scheduler = &shots, .parts = &parts});
    window->show();
    auto* s = dynamic_cast<OnboardingSheet*>(window->open_onboarding());
    EXPECT_TRUE(s);
    return *s;
  }
  app_testing::RecordingScheduler shots;
  Parts parts;
};

TEST_F(ObWindow, PicksAndSyncsReDressTheWindowThenTheSheet) {
  OnboardingSheet& s = open();
  // Looked up once and kept: the later checks read this same label, so it must change colour in
  // place.
  auto* title = s.pages[2]->findChild<QLabel*>(QStringLiteral("obKicker"));
  for (const auto& [id, tile] : s.theme_tiles)
    if (id == QLatin1String("aurora")) tile->click();
  EXPECT_EQ(theme::active_theme(), "aurora");
  EXPECT_EQ(store->get_meta("theme"), "aurora");
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(theme::current_tokens().accent));

  s.minimal_option->click();
  EXPECT_EQ(store->get_meta("tahoe_look"), "0");
  EXPECT_EQ(s.findChild<QFrame*>(QStringLiteral("obSummary"))->property("look"), "minimal");

  // A sync: the window wears the stored theme first, then the untouched steps follow it.
  s.touched.erase("theme");
  // Stands in for a sync: the value is written to the store, then the changed key is announced by
  // hand. The checks follow at once, so window and sheet must both react within the emit.
  store->set_meta("theme", std::string("ember"));
  emit store->preferences_changed({"theme"});
  EXPECT_EQ(theme::active_theme(), "ember");
  EXPECT_EQ(s._theme_id, "ember");
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(theme::current_tokens().accent));
}

}  // namespace
