// The Insights page in the window over the sample library, in both looks and three themes, and
// stepped back to its first week (the earlier-week button disabled); the page of an empty
// library on its own.
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "look/theme.h"
#include "tests/screenshots/screenshot_states.h"
#include "views/insights/insights_view.h"
#include "windows/main_window.h"

namespace shots {

namespace {

// The window on its Insights page in a theme and look, both put back when it goes.
QWidget* insights_window(const QString& theme_id, bool tahoe, bool first_week) {
  const bool was_tahoe = theme::tahoe();
  const QString was_theme = theme::current_tokens().id;
  theme::set_tahoe(tahoe);
  theme::apply_theme(qApp, theme_id);
  auto* w = static_cast<main_window::MainWindow*>(window_over_library({}));
  QObject::connect(w, &QObject::destroyed, [was_tahoe, was_theme] {
    theme::set_tahoe(was_tahoe);
    theme::apply_theme(qApp, was_theme);
  });
  w->show_insights();
  if (first_week)
    if (auto* page = qobject_cast<InsightsView*>(w->insights_view())) page->show_week(page->oldest_week_back());
  return w;
}

QWidget* empty_page(bool tahoe) {
  auto* w = new LookBackdrop(tahoe);
  w->resize(1100, 1000);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(24, 20, 24, 20);
  auto* page = new InsightsView;
  page->set_history({}, {}, {});
  page->render(models::OverviewStats{}, insights::Insights{}, {}, 0, false);
  column->addWidget(page);
  return w;
}

}  // namespace

// The rings and bars ease in over most of a second.
constexpr int kAtRest = 1500;

void add_insights_page_states(Registry& states) {
  for (const char* id : {"moonlight", "honey", "tide"}) {
    const QString theme_id = QString::fromLatin1(id);
    states.push_back({QStringLiteral("insights-page-minimal-") + theme_id, false,
                      [theme_id] { return insights_window(theme_id, false, false); }, false, kAtRest});
    states.push_back({QStringLiteral("insights-page-tahoe-") + theme_id, false,
                      [theme_id] { return insights_window(theme_id, true, false); }, false, kAtRest});
  }
  states.push_back(
      {"insights-page-first-week", false, [] { return insights_window("moonlight", false, true); }, false, kAtRest});
  states.push_back({"insights-page-empty", false, [] { return empty_page(false); }});
  states.push_back({"insights-page-empty-tahoe", false, [] { return empty_page(true); }});
}

}  // namespace shots
