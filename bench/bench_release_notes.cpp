// The release notes: listing a folder of 200 notes of 1 KB beside reading the same files with
// QFile alone; loading 50 KB of Markdown with 750 links into the notes pane with its link pass
// beside a bare setMarkdown; counting the changes of 50 KB beside splitting it into lines. Each
// pair runs in the same iteration; wall and processor time of each, and their ratio.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>
#include <string>

#include "updates/release_notes.h"
#include "views/sign_in/whats_new_page.h"
#include "wall_cpu.h"

namespace {

using bench_floor::report;
using bench_floor::Timed;

// About 1 KB of notes in the shipped layout.
std::string one_note(int i) {
  std::string text = "# Orvane 1." + std::to_string(i / 100) + "." + std::to_string(i % 100) + "\n\n## New\n";
  while (text.size() < 1000) text += "- A change that the release brought, told in one line of words.\n";
  return text;
}

void BM_DesktopNotes200(benchmark::State& state) {
  QTemporaryDir dir;
  const std::filesystem::path folder(dir.path().toStdString());
  std::vector<QString> files;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "v1." + std::to_string(i / 100) + "." + std::to_string(i % 100) + ".md";
    std::ofstream(folder / name) << one_note(i);
    files.push_back(QString::fromStdString((folder / name).string()));
  }
  Timed listed, read;
  for (auto _ : state) {
    const double wall = listed.run([&] { benchmark::DoNotOptimize(release_notes::desktop_notes(folder, "9.0.0").size()); });
    state.SetIterationTime(wall / 1e3);
    read.run([&] {
      qsizetype bytes = 0;
      for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) bytes += QString::fromUtf8(file.readAll()).size();
      }
      benchmark::DoNotOptimize(bytes);
    });
  }
  report(state, "qfile", listed, read);
}
BENCHMARK(BM_DesktopNotes200)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 50 KB of Markdown holding 750 links.
QString linked_markdown() {
  QString text = QStringLiteral("# Orvane 1.7.6\n\n## New\n");
  for (int i = 0; i < 750; ++i)
    text += QStringLiteral("- Change %1, see [the note](https://example.org/%1) for more.\n").arg(i);
  while (text.size() < 50 * 1024) text += QStringLiteral("Some closing words about the release and what comes next.\n");
  return text;
}

void BM_SetMarkdown50K(benchmark::State& state) {
  const QString text = linked_markdown();
  QTextBrowser pane, bare;
  Timed loaded, plain;
  for (auto _ : state) {
    const double wall = loaded.run([&] { whats_new_page::_set_markdown(&pane, text); });
    state.SetIterationTime(wall / 1e3);
    plain.run([&] { bare.setMarkdown(text); });
  }
  state.counters["kb"] = text.toUtf8().size() / 1024.0;
  report(state, "setMarkdown", loaded, plain);
}
BENCHMARK(BM_SetMarkdown50K)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ChangeCounts50K(benchmark::State& state) {
  QString text = QStringLiteral("# Orvane 1.7.6\n\n");
  for (int section = 0; text.size() < 50 * 1024; ++section) {
    text += QStringLiteral("## ") + release_notes::KINDS[static_cast<std::size_t>(section % 3)] + QStringLiteral("\n");
    for (int i = 0; i < 20; ++i) text += QStringLiteral("- A change told in one line, number %1.\n").arg(i);
    text += QStringLiteral("\nA paragraph between sections.\n\n");
  }
  Timed counted, split;
  for (auto _ : state) {
    const double wall = counted.run([&] { benchmark::DoNotOptimize(release_notes::change_counts(text).counts[0]); });
    state.SetIterationTime(wall / 1e3);
    split.run([&] { benchmark::DoNotOptimize(text.split(QLatin1Char('\n')).size()); });
  }
  report(state, "split", counted, split);
}
BENCHMARK(BM_ChangeCounts50K)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
