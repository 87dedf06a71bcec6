// The sheet of a new list or of one list's settings: its name, a colour of the palette (dots,
// the chosen one ringed, as Settings' list rows pick colours) and, for a list that exists,
// whether it shows on the All tasks board and counts in the week's time, with buttons that open
// it in a window or delete it. It changes nothing itself.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rules/project_dialogs.h"
#include "seam/models.h"

class ColorDot;
class QLabel;
class QLineEdit;
class QPushButton;
class ToggleSwitch;

namespace dialogs {

// Every list of the library; it may raise, which counts as none.
using GenresReader = std::function<std::vector<models::Genre>()>;

// A section caption that starts flush with the fields under it.
QLabel* _flush_caption(const QString& text);
// The palette's first colour no list uses (letter case aside); with all ten taken, the one at
// the count of used colour texts modulo ten. Without `used`, the colours of `reader`'s lists.
std::string _first_free_color(const GenresReader& reader, const std::optional<std::set<std::string>>& used);

class GenreDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int OPEN_WINDOW = project_dialogs::GenreDialog::OPEN_WINDOW;
  static constexpr int DELETE = project_dialogs::GenreDialog::DELETE;
  // A dot's side: a 30 px disc and the room for its rings.
  static constexpr int SWATCH = 36;

  GenreDialog(QWidget* parent, const project_dialogs::GenreDialogOptions& options, const GenresReader& reader = {},
              const std::optional<std::set<std::string>>& used_colors = std::nullopt);

  project_dialogs::GenreValues values() const;
  std::optional<std::pair<bool, bool>> showing() const;
  const QString& color() const { return color_; }

  void _set_color(const QString& value);
  void _refresh_swatches();
  void _accept();

  QLineEdit* name = nullptr;
  QList<ColorDot*> _swatches;
  ToggleSwitch* board_switch = nullptr;
  ToggleSwitch* week_switch = nullptr;
  QPushButton* delete_button = nullptr;
  QPushButton* open_button = nullptr;

 private:
  QString color_;
};

}  // namespace dialogs
