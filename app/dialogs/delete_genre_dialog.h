// The sheet before a list is deleted: it names the list and asks where its tasks go, into one of
// the other lists (the first is the default) or deleted with it. Return and Escape cancel.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "seam/models.h"

class QPushButton;
class RoundCombo;

namespace dialogs {

class DeleteGenreDialog : public QDialog {
  Q_OBJECT
 public:
  DeleteGenreDialog(QWidget* parent, const models::Genre& genre, const std::vector<models::Genre>& others);

  // The list that takes the tasks, or nothing to delete them with the list.
  std::optional<std::string> move_to() const;
  // Names the delete button after the current choice.
  void _name_button();

  RoundCombo* move_combo = nullptr;
  QPushButton* delete_button = nullptr;
  QPushButton* cancel_button = nullptr;
};

}  // namespace dialogs
