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
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "look/glass_card.h"
#include "seam/aware_time.h"
#include "seam/corebridge_json.h"
#include "seam/models.h"
#include "rules/imports_texts.h"
#include "views/imports/import_row_index.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/key_hand_back.h"

class AddCalendarButton;
class ItemRow;
class GearButton;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QTimer;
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

// The sections of a column, in the order they stand, with the page data's key of each.
enum class Section { New = 0, Linked = 1, Elsewhere = 2, Ignored = 3 };
inline constexpr std::array<Section, 4> SECTIONS{Section::New, Section::Linked, Section::Elsewhere, Section::Ignored};
const char* section_key(Section section);
// An item's row is named by its section and the item's key.
using RowKey = std::pair<Section, std::string>;
// Rows of one shape (section, notes and marks) are of one height while their texts fit a line.
int row_shape(Section section, const corebridge::Json& item);

class ImportColumn : public GlassCard, public key_hand_back::Group {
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

  // Where the keyboard goes when the row holding it goes (linked, ignored): the same stop of the
  // row that now stands at its place in its section, else of the one before; a section left
  // empty hands it to the page's first stop, not to the next section's rows.
  int key_place(const QWidget* stop) const override;
  QWidget* key_stop_of(const QString&, int) override { return nullptr; }
  QWidget* key_stop_from(int place) override;
  bool key_bounded() const override { return true; }

  // ---- handlers (the slots of the header's controls) ----
  void _fill_targets(const std::vector<models::Genre>& genres);
  void _target_changed(int index);
  void _sync();
  void _open_menu();
  void _toggle_ignored();
  // A section's caption: 12 px, weight 700, the theme's dim colour, margins (2, 2, 0, 0); made
  // inside `parent`.
  QLabel* _caption(const QString& text, QWidget* parent = nullptr) const;

  // ---- item rows (each built unplaced, inside `content` while the sections build it; presses
  // go through the page) ----
  // Course, "Event" for an event, and the due text, joined by "  ·  "; the item's own due, or
  // `due` in its place (none: "No due date").
  static QString _meta(const corebridge::Json& item);
  static QString _meta(const corebridge::Json& item, std::optional<std::string> due);
  ItemRow* _new_row(const corebridge::Json& item);
  // `names`: where the items come from, inside a sentence and at its start.
  ItemRow* _linked_row(const corebridge::Json& item, const std::pair<std::string, std::string>& names);
  ItemRow* _elsewhere_row(const corebridge::Json& item);
  ItemRow* _ignored_row(const corebridge::Json& item);
  // The row of `item` as its section builds it.
  ItemRow* _make_row(Section section, const corebridge::Json& item);
  // The calendar's value of `field` ("due", "title" or "description") for the linked task.
  void _use(std::string key, std::string field);

  // ---- sections and paging ----
  // Lays the sections out again from `data` and `feed`: rows of unchanged items are reused.
  void _build();
  // A "Show more" button for `left` items of `section` without a row.
  QPushButton* _more_button(Section section, int left);
  // Raises the section's limit by a page, or by pages until `at_least` rows exist, and gives
  // the items now inside it their places; the rows already placed stay as they are.
  void show_more(Section section, int at_least = 0);
  void _on_scrolled(int value);
  // Brings the scroll place back after the layout has settled, in at most `tries` attempts.
  void _restore_scroll(int value, int tries = 1);
  // The row of an item, building pages up to it; orvane_core::KeyError for an item not held.
  ItemRow* _row_for(const RowKey& key);

  // ---- rows built as they come near (import_column_window.cpp) ----
  // A row of the sections is laid out as a spacer of its expected height until it comes near
  // the visible part; the rest follow in short slices once the event loop is idle.
  // Builds the spaced rows near the visible part now.
  void _fill_near();
  // Builds every spaced row now.
  void _finish_rows();

  // What a row was built for: its item, the names of the source and the style.
  struct RowLook {
    corebridge::Json item;
    std::pair<std::string, std::string> names;
    imports_view::StyleKey style;
    bool operator==(const RowLook&) const = default;
  };
  struct BuiltRow {
    QPointer<ItemRow> row;
    RowLook look;
    int shape = 0;
  };
  // What the sections show besides the page data itself (`data`, compared apart and first
  // only when these are equal).
  struct Signature {
    bool held = false;
    std::pair<std::string, std::string> names;
    bool include_events = false;
    bool ignored_open = false;
    std::array<int, 4> limits{};
    imports_view::StyleKey style;
    bool operator==(const Signature&) const = default;
  };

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
  // The items each section shows, inside `data` (the ignored ones only while the fold is open).
  std::array<const corebridge::Json*, 4> _sections{};
  std::map<RowKey, BuiltRow> _rows;
  // A row placed but not built yet: its item's place in its section and the spacer holding its
  // room. In layout order.
  struct Slot {
    RowKey key;
    std::size_t index = 0;
    QSpacerItem* spacer = nullptr;
    int shape = 0;
  };
  std::vector<Slot> _slots;
  std::array<int, 4> _limits{imports_view::PAGE, imports_view::PAGE, imports_view::PAGE, imports_view::PAGE};
  std::optional<Signature> _signature;
  RowIndex item_rows{*this};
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
  ItemRow* build_slot(std::size_t at);
  // Tab's road through the sections follows their layout, top to bottom, after the header's
  // stops: rows are built out of order, and a new widget joins the road at its window's end.
  // The whole road, after a layout; one widget placed in it, after what stands above it.
  void order_stops();
  void order_stops_of(QWidget* placed);
  // The keyboard to the row that stands at `index` of the sections (built if it waits in a
  // slot), scrolled into view: a page shown by the keys goes on at its first row.
  void focus_row_at(int index);
  // A spacer holding the room of the row of `section`'s item at `index` until it is built.
  Slot spaced(Section section, std::size_t index) const;
  // Places the items of `section` from `from` up to its limit before its Show more button, which
  // then tells what is left or, with nothing left, is retired.
  void place_page(Section section, int from);
  // Grows the sections' widget to the height its items now take, before a row is shown in it:
  // showing a row lays the sections out at once, and sections shorter than their items would
  // squeeze every row above and lay each one's texts out again.
  void make_room();
  // Words the button for the `left` items of `section` still without a place.
  static void word_more(QPushButton& button, Section section, int left);
  void schedule_fill();
  void fill_step();
  // The expected height of a row of `shape`: that of the last row of the shape laid out at the
  // column's width, else a guess from the fonts.
  int expected_height(int shape) const;
  // The room a spacer keeps for such a row, the spacing beside it included.
  int spacer_height(int shape) const;
  void learn_heights();

  // What the rows of the last layout were built with.
  std::pair<std::string, std::string> names_;
  imports_view::StyleKey style_;
  // Each section's Show more button in the layout, if it has one.
  std::array<QPointer<QPushButton>, 4> more_buttons_{};
  std::map<int, int> shape_heights_;
  int shaped_width_ = -1;
  QTimer* fill_timer_ = nullptr;
  // The parent the builders give a row: made inside the sections' widget, a row is styled once,
  // not again when the layout takes it in.
  QWidget* row_parent_ = nullptr;

  // What the header shows of the record, read from it once per record.
  struct HeaderFacts {
    bool held = false, no_address = false, asks_address = false, failed = false;
    QString failure;
    std::optional<timefmt::AwareDateTime> fetched_at;
  };
  HeaderFacts header_facts() const;
  // The status line's words for the last sync, made again at most once a second.
  const QString& synced_text();
  HeaderFacts facts_;
  bool facts_read_ = false;
  std::optional<QString> synced_text_;
  std::chrono::sys_seconds synced_second_{};
  std::optional<std::pair<bool, int>> sync_shown_;
  // The record and theme the header's texts and sheets were last made from.
  struct HeaderLook {
    imports_view::StyleKey style;
    corebridge::Json record;
  };
  std::optional<HeaderLook> header_look_;

  QString sync_key_;
};
