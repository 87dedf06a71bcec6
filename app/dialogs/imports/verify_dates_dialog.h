// The review sheet of one Verify dates run: what syncing moved, the person's own changes whose
// assignment has moved since, what left the calendar, and what could not be checked. Only the
// first section can change anything, through the Move button: the caller reads selected() after
// an Accepted end and makes the moves. The sheet never calls the controller or the store.
#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

#include "dialogs/imports/verify_check.h"
#include "imports/import_sheets.h"
#include "imports/imports_controller.h"
#include "seam/corebridge_json.h"

class QCheckBox;
class QPushButton;
class QScrollArea;
class QLabel;
class QVBoxLayout;

namespace dialogs {

class VerifyRow;

class VerifyDatesDialog : public QDialog {
  Q_OBJECT
 public:
  // The most rows the moves section builds; the rest move with them while all shown are checked.
  static constexpr int MOVE_ROWS_SHOWN = 300;

  VerifyDatesDialog(QWidget* parent, imports::VerifyReport report);

  // (import id, item key) of every checked row, then of every entry past the shown rows while
  // each shown row is checked.
  import_sheets::Moves selected() const;

  int _row_count() const;
  void _update_move();
  void _move();

  const imports::VerifyReport report;
  // One per shown row of the moves section, in report order; the entry lives in `report`.
  std::vector<std::pair<VerifyCheck*, const corebridge::Json*>> checks;
  QLabel* summary = nullptr;
  QScrollArea* scroll = nullptr;
  QVBoxLayout* sections = nullptr;
  QPushButton* move_button = nullptr;

 private:
  void _build_sections();
  void _caption(const QString& title, const QString& note);
  VerifyRow* _row(const QString& title, std::vector<std::pair<QString, QString>> lines, VerifyCheck* check = nullptr);

  // What every row's check box is drawn from: hidden, made only when there is a moves section.
  QCheckBox* check_face_ = nullptr;
};

}  // namespace dialogs
