// The app-reviewer sheet: a user name and a password that open the made-up demo. It hands the
// typed texts to the credential check and keeps nothing; wrong tries count against the
// program's one throttle, so they outlive the sheet.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>

#include "shell/reviewer_check.h"

// What a reviewer sheet checks against; tests pass a recorder and a throttle on a fixed clock.
struct ReviewerCheck {
  // The credential check; reviewer::accepts when empty.
  std::function<bool(const QString& user, const QString& password)> accepts;
  // The wrong tries' counter; the program's when null.
  reviewer::Throttle* throttle = nullptr;
};

class ReviewerDialog : public QDialog {
  Q_OBJECT
 public:
  using Check = ReviewerCheck;

  explicit ReviewerDialog(QWidget* parent = nullptr, Check check = {});

  // One try: the wait while blocked, else the check; accepted closes the sheet.
  void _submit();
  reviewer::Throttle& throttle() const { return *throttle_; }

  QLineEdit* user = nullptr;
  QLineEdit* password = nullptr;
  QLabel* problem = nullptr;
  QPushButton* open_button = nullptr;

 private:
  std::function<bool(const QString&, const QString&)> accepts_;
  reviewer::Throttle* throttle_;
};
