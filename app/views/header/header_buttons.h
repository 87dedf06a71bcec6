// The summary header's hand-painted buttons: the Completed pill of the compact header and the
// chart and search icon buttons. Each reads the theme at every paint.
#pragma once

#include <QSize>
#include <cstdint>
#include <optional>

#include "widgets/lit_button.h"

// Checked while completed tasks show; names their count ("12 Completed").
class CompletedPill : public LitButton {
  Q_OBJECT

 public:
  static constexpr int HEIGHT = 28;

  explicit CompletedPill(QWidget* parent = nullptr);

  void set_count(std::optional<std::int64_t> count);
  const std::optional<std::int64_t>& count() const { return count_; }
  // The text and accessible name for the count and the checked state.
  void _refresh();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<std::int64_t> count_;
};

// Three bars of a small chart: opens Insights.
class ChartButton : public LitButton {
  Q_OBJECT

 public:
  explicit ChartButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A search lens, faint until pointed at.
class SearchButton : public LitButton {
  Q_OBJECT

 public:
  explicit SearchButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
