// One calendar import on the Imports page: a glass card with the import's header (name, host,
// Sync and its countdown, the last sync, the last failure, or the panel of a held import with
// Remove), the "Link to" box, the options menu, and below them the import's sections. The column
// never writes the library itself: each change goes back to the page (`run` or one of its
// sheets); only Sync asks the controller directly, as a download changes nothing until it is
// taken in. Fields the page reads are public.
#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "look/glass_card.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"

class AddCalendarButton;
class GearButton;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class RoundCombo;

namespace views {
class ImportsViewBase;
}

// The options menu of an import: built fresh at each opening from the record as it is then,
// its entries paired with what they do, so a chosen action is matched by identity and tests read
// the menu without running it.
namespace import_column_menu {

enum class Entry { Rename, ChangeUrl, Events, Remove };

struct ColumnMenu {
  QMenu* menu = nullptr;  // owned by the parent given to build
  std::vector<std::pair<QAction*, Entry>> entries;

  std::optional<Entry> entry_of(const QAction* action) const;
  QAction* action(Entry entry) const;
};

// "Rename…", then "Change URL…" and "Show calendar events" (checked by `include_events`) unless
// `held`, a separator and "Remove…"; dressed as a glass menu.
ColumnMenu build(QWidget* parent, bool held, bool include_events);

}  // namespace import_column_menu

class ImportColumn : public GlassCard {
  Q_OBJECT
 public:
  static constexpr double RADIUS = 26.0;
  static constexpr int MIN_WIDTH = 300;

  // `feed` is the import record; one without a text `id` raises orvane_core::KeyError. Shows
  // nothing of the record until the first set_data.
  ImportColumn(views::ImportsViewBase& view, corebridge::Json feed, QWidget* parent = nullptr);

  // The record, its page data and the library's lists, on every draw of the page. Refreshes the
  // header and refills the "Link to" box only when the lists or the stored target changed.
  void set_data(corebridge::Json feed, corebridge::Json data, const std::vector<models::Genre>& genres);

  // Brings the header up to date with the record and the download. With `restyle` false (the
  // page's tick) only the Sync button, the status line and what is shown change, each only when
  // it differs.
  void refresh_header(bool restyle = true);

  // The import lies past the account's limit on this computer: only Remove is offered.
  bool held() const;

  // ---- handlers (the slots of the header's controls) ----
  void _fill_targets(const std::vector<models::Genre>& genres);
  void _target_changed(int index);
  void _sync();
  void _open_menu();
  void _toggle_ignored();
  // A section's caption: 12 px, weight 700, the theme's dim colour, margins (2, 2, 0, 0).
  QLabel* _caption(const QString& text) const;

  views::ImportsViewBase& _view;
  corebridge::Json feed;
  const std::string feed_id;
  bool ignored_open = false;

  QLabel* name = nullptr;
  QLabel* host = nullptr;
  AddCalendarButton* add_button = nullptr;
  GearButton* menu_button = nullptr;
  QWidget* sync_holder = nullptr;
  QPushButton* sync_button = nullptr;
  QLabel* status = nullptr;
  QLabel* error = nullptr;
  QWidget* target_holder = nullptr;
  QLabel* target_caption = nullptr;
  RoundCombo* target = nullptr;
  QWidget* held_panel = nullptr;
  QLabel* held_title = nullptr;
  QLabel* held_reason = nullptr;
  QLabel* held_note = nullptr;
  QPushButton* held_remove = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* content = nullptr;
  QVBoxLayout* sections = nullptr;

  corebridge::Json data = corebridge::Json::object();
  // The lists last put into the box, as (id, name), and the stored target at that fill; the
  // outer none until the first fill, so it equals nothing.
  std::optional<std::vector<std::pair<std::string, std::string>>> _targets;
  std::optional<std::optional<std::string>> _target_choice;
  int _scroll_value = 0;
  bool _restoring = false;

 private:
  // The stored target list of the record; none for no value or "".
  std::optional<std::string> stored_target() const;
  bool truthy_events() const;
};
