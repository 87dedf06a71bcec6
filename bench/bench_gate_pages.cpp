// The gate pages after the log-in page: the terms page's hand-off picture at 1440 × 900 beside
// grab() of the same shown page in the same iteration (the ratio is the screen's: run once
// plain and once with QT_SCALE_FACTOR=2 for both ratios); and the terms page built and first
// shown beside the same widget tree without sheets, built and shown the same way. Wall and
// processor time of each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/sign_in/gate_page.h"
#include "views/sign_in/terms_page.h"
#include "wall_cpu.h"

namespace {

using bench_floor::report;
using bench_floor::Timed;

constexpr QSize PAGE_SIZE(1440, 900);

void BM_TermsHandOffPicture(benchmark::State& state) {
  TermsPage page;
  page.resize(PAGE_SIZE);
  page.show();
  QApplication::processEvents();
  Timed picture, grab;
  for (auto _ : state) {
    const double wall = picture.run([&] { benchmark::DoNotOptimize(page.hand_off_picture().page.cacheKey()); });
    state.SetIterationTime(wall / 1e3);
    grab.run([&] { benchmark::DoNotOptimize(page.grab().cacheKey()); });
  }
  state.counters["dpr"] = page.devicePixelRatioF();
  report(state, "grab", picture, grab);
}
BENCHMARK(BM_TermsHandOffPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The terms page's tree, widget for widget and layout for layout, without a sheet or a font.
void bare_terms_tree(QWidget& page) {
  auto* logo = new gate_page::SmallLogo(QPixmap());
  auto* card = new login_card::Card;
  card->setFixedWidth(GatePage::CARD_WIDTH);
  auto* inside = new QVBoxLayout(card);
  const auto label = [](const QString& text) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
  };
  inside->addWidget(label(terms_page::VERSION_LINE));
  inside->addWidget(label(terms_page::TITLE));
  inside->addWidget(label(terms_page::INTRO));
  for (const QString& text : terms_page::POINTS) {
    auto* row = new QHBoxLayout;
    row->addWidget(label(QStringLiteral("\u2022")));
    row->addWidget(label(text));
    inside->addLayout(row);
  }
  auto* links = new QLabel(terms_page::links_markup());
  links->setTextFormat(Qt::RichText);
  inside->addWidget(links);
  auto* agree_row = new QHBoxLayout;
  agree_row->addWidget(new terms_page::AgreeBox);
  agree_row->addWidget(new terms_page::ClickLabel(terms_page::AGREE));
  inside->addLayout(agree_row);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QPushButton(terms_page::SIGN_OUT));
  buttons->addStretch(1);
  buttons->addWidget(new QPushButton(terms_page::ACCEPT));
  inside->addLayout(buttons);
  inside->addWidget(new QPushButton(terms_page::QUIT), 0, Qt::AlignHCenter);
  auto* column = new QVBoxLayout(&page);
  column->addStretch(2);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addWidget(card, 0, Qt::AlignHCenter);
  column->addStretch(3);
}

void BM_TermsPageBuild(benchmark::State& state) {
  Timed built, bare;
  for (auto _ : state) {
    const double wall = built.run([&] {
      TermsPage page;
      page.resize(PAGE_SIZE);
      page.show();
      QApplication::processEvents();
    });
    state.SetIterationTime(wall / 1e3);
    bare.run([&] {
      QWidget page;
      bare_terms_tree(page);
      page.resize(PAGE_SIZE);
      page.show();
      QApplication::processEvents();
    });
  }
  report(state, "bare", built, bare);
}
BENCHMARK(BM_TermsPageBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
