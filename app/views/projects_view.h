// The Projects page: the New project bar, then every project that has work sessions as a card,
// active ones by their next dated open session, then finished ones. Rebuilt whole at each
// render from the tasks and lists its window hands it; it writes nothing and asks through the
// page's signals.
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

 private:
  QWidget* _card(const Entry& entry, const views::GenreMap& genres);

  QVBoxLayout* root_;
  std::optional<std::tuple<std::vector<views::Task>, views::GenreMap, bool>> last_;
};

}  // namespace projects_view
