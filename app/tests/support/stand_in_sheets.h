// Plain stand-ins of the tests for what opens over the window on arrival: a set-up sheet that can
// only be left, a What's new page listing the notes it was given, and a release
// notes sheet that says no notes are included. Each keeps what it was given.
#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "views/onboarding_sheet_base.h"
#include "views/sign_in/whats_new_page_base.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace stand_ins {

class OnboardingSheet : public views::OnboardingSheetBase {
  Q_OBJECT
 public:
  OnboardingSheet(QWidget* parent, views::MetaReader read);
  std::optional<std::string> outcome() const override { return outcome_; }
  void refresh_from_store(const QStringList& keys) override { refreshes.push_back(keys); }
  // Leaves once with `how`; a second request while closing is ignored.
  void leave(const std::string& how);
  // Escape skips.
  void reject() override { leave(views::OUTCOME_SKIPPED); }

  views::MetaReader read;
  std::vector<QStringList> refreshes;

 private:
  std::optional<std::string> outcome_;
};

class WhatsNewPage : public views::WhatsNewPageBase {
  Q_OBJECT
 public:
  explicit WhatsNewPage(QWidget* parent = nullptr);
  void set_notes(const std::vector<release_notes::ReleaseNote>& notes, const std::optional<std::string>& since) override;
  QWidget* primary_widget() override;

  std::vector<release_notes::ReleaseNote> notes;
  std::optional<std::string> since;
  int fills = 0;
  QPushButton* continue_button;

 private:
  QLabel* heading_;
  QLabel* since_;
  QLabel* releases_;
};

class ReleaseNotesSheet : public QDialog {
  Q_OBJECT
 public:
  explicit ReleaseNotesSheet(QWidget* parent);
};

}  // namespace stand_ins
