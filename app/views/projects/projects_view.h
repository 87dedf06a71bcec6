// The Projects page: the New project bar, then every project that has work sessions as a card,
// active ones by their next dated open session, then finished ones. Rebuilt whole at each
// render from the tasks and lists its window hands it; it writes nothing and asks through the
// page's signals. A new application palette (a theme change sets it before its style sheet)
// drops the column at once, so the sheet restyles none of the cards it would then rebuild; the
// page is built again from its last data at the next render, or on the next turn of the event
// loop while shown, or when shown.
#pragma once

#include <optional>
#include <tuple>
#include <vector>

#include "views/view_bases.h"

class QVBoxLayout;

namespace projects_view {

inline const QString EMPTY_NOTE = QStringLiteral(
    "No projects yet. Start one with New project, or right-click a task and choose \u201CMake project\u2026\u201D.");
inline const QString ALL_FINISHED_NOTE = QStringLiteral("Every project is finished. Show completed to see them.");

// A project of the page and its sessions in session order.
struct Entry {
  const models::Task* project;
  std::vector<const models::Task*> sessions;
};

struct Groups {
  std::vector<Entry> active;    // by next dated open session, ties in the given order
  std::vector<Entry> finished;  // in the given order
};

// The projects among `tasks` that have sessions: flagged, without a parent. Pointers into `tasks`.
Groups group_projects(const std::vector<models::Task>& tasks);

class ProjectsView : public views::ProjectsViewBase {
  Q_OBJECT
 public:
  explicit ProjectsView(QWidget* parent = nullptr);

  void render(const std::vector<views::Task>& tasks, const views::GenreMap& genres, bool hide_completed) override;
  void apply_theme() override;

  QVBoxLayout* column() const { return root_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _card(const Entry& entry, const views::GenreMap& genres);
  // Replaces the column by an empty one; the old one is deleted now, or by the event loop when
  // `later` is asked (a handler of one of its widgets may be running).
  void _clear_column(bool later);
  void _new_column();
  void _drop_column();
  void _render_last();

  QVBoxLayout* outer_;  // the scrolled page's: holds the column
  QWidget* host_ = nullptr;  // the column's widget
  QVBoxLayout* root_ = nullptr;
  bool dropped_ = false;  // the column went with the palette and waits for a render
  std::optional<std::tuple<std::vector<views::Task>, views::GenreMap, bool>> last_;
};

}  // namespace projects_view
