// The Imports page: every calendar import side by side, one column per import in the
// controller's order, the add-calendar column while there is none, the notice that this computer
// holds more calendars than the account keeps, and the Verify dates bar. One action draws the
// page once (`run`); a finished download draws it once (`changed`). The page owns no data: its
// columns and sheets reach the library through the controller. The sheets open through
// import_sheets, which the dialogs install.
#pragma once

#include <QPointer>
#include <QString>

#include "seam/models.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imports/import_sheets.h"
#include "imports/imports_controller.h"
#include "views/view_bases.h"
#include "widgets/imports/imports_parts.h"

class AddCalendarColumn;
class ImportColumn;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

class ImportsView : public views::ImportsViewBase {
  Q_OBJECT
 public:
  static constexpr int TICK_MS = 1000;
  // px between the page's edge (or the visible part's) and the Verify dates bar and the notice.
  static constexpr int TOP_INSET = 6;

  explicit ImportsView(imports::ImportsController& controller, QWidget* parent = nullptr);

  // Draws now, or notes that a draw is due while a run holds the page or a download is taken in.
  void render() override;
  // Draws again in the new look when shown; a hidden page takes it at its next draw.
  void apply_theme() override;
  imports::ImportsController& controller() override { return controller_; }
  // Runs one change of the library and draws once when the outermost run ends. A refusal
  // (orvane_core::ValueError) is shown as a warning and answers false; any other failure goes on
  // to the caller once the held-back draw is made.
  bool run(const std::function<void()>& action) override;
  // Scrolls to an import's column, drawing first so a just-added import has one.
  void reveal(const QString& feed_id);

  // ---- the page's sheets (imports_view_actions.cpp) ----
  void add_calendar() override;
  void change_url(corebridge::Json feed) override;
  // The address sheet for a new import (none) or for `feed`; the keyboard comes back after.
  void _address_sheet(std::optional<corebridge::Json> feed);
  void rename(corebridge::Json feed) override;
  void remove(corebridge::Json feed) override;
  void link(corebridge::Json feed, corebridge::Json item) override;
  void _on_url_finished(const QString& feed_id, const std::optional<QString>& error);
  void _plan(const corebridge::Json& made);

  // ---- Verify dates (imports_view_verify.cpp) ----
  void verify_dates();
  void _on_verified(const imports::VerifyReport& report);
  void _review(const imports::VerifyReport& report);
  void apply_moves(const import_sheets::Moves& moves, const imports::VerifyReport* report = nullptr);

  // ---- drawing ----
  void _render_now();
  void _refresh_verify(const std::vector<corebridge::Json>* feeds = nullptr);
  void _refresh_headers(bool restyle = false);
  void _on_controller_changed();
  void _on_busy_changed();
  // Keeps the Verify dates bar and the notice over the visible part of a row wider than the
  // window, wherever it is scrolled: the columns scroll sideways, these are never cut.
  void _pin_top();

  // ---- columns built as they come near (imports_view_columns.cpp) ----
  // An import whose column lies off the visible part of the row stands as a slot of a
  // column's size; its page data is read when it comes near.
  // Builds the columns near the visible part in place of their slots.
  void _fill_columns();
  // The column of an import, built now if it stands as a slot; nullptr for no such import.
  ImportColumn* _column_at(const std::string& feed_id);

  QWidget* _page = nullptr;
  QWidget* verify_bar = nullptr;
  QPushButton* verify_button = nullptr;
  QLabel* over_limit = nullptr;
  QWidget* _row = nullptr;
  QHBoxLayout* _layout = nullptr;
  std::map<std::string, ImportColumn*> columns;
  // The imports not built yet, by id.
  std::map<std::string, QWidget*> _slots;
  AddCalendarColumn* placeholder = nullptr;
  std::optional<std::pair<bool, imports_view::StyleKey>> _placeholder_key;
  int _hold = 0;
  bool _pending = false;
  QTimer* _tick = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Out of the layout, hidden, detached and deleted once the event loop runs: a sheet's loop or
  // a menu may still be inside it.
  void retire(QWidget* column);
  // Whether the column at `index` of `count` lies in the visible part.
  bool near(int index, int count) const;
  ImportColumn* build_column(const std::string& feed_id);
  // An empty widget that takes a column's room in the row.
  static QWidget* column_slot();
  // What the page sets on each column at a draw: the add button of the last one.
  void dress(const std::string& feed_id, ImportColumn& column);

  // The imports and lists of the last draw, for the columns built after it.
  std::vector<corebridge::Json> feeds_;
  std::vector<models::Genre> genres_;
  bool fill_queued_ = false;

  imports::ImportsController& controller_;
};
