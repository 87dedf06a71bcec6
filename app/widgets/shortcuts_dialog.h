// The keyboard shortcuts sheet: every shortcut of the one table, in titled groups spread over
// two columns balanced by rows, each action with its keys on one rounded key cap. Built anew at
// every opening, so it shows the current table, search key and theme.
#pragma once

#include <QDialog>
#include <QLabel>
#include <vector>

#include "system/shortcuts.h"

class QVBoxLayout;

// A key, drawn as a small rounded cap.
class KeyCap : public QLabel {
  Q_OBJECT
 public:
  explicit KeyCap(const QString& text, QWidget* parent = nullptr);
};

class ShortcutsDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int WIDTH = 640;

  // The groups default to shortcuts::groups(), read now.
  explicit ShortcutsDialog(QWidget* parent = nullptr);
  ShortcutsDialog(const std::vector<shortcuts::Group>& groups, QWidget* parent);

  // The group titles of each column, top to bottom, and each column's load.
  const QStringList& left_titles() const { return left_titles_; }
  const QStringList& right_titles() const { return right_titles_; }
  int left_load() const { return left_load_; }
  int right_load() const { return right_load_; }

 private:
  QWidget* _group(const QString& name, const std::vector<shortcuts::Shortcut>& items);
  void _style();

  QStringList left_titles_, right_titles_;
  int left_load_ = 0;
  int right_load_ = 0;
};
