// How the window asks the person for files and answers: the file dialogs and the message
// sheets, behind one seam so tests can script them. Set on the window like its chrome.
#pragma once

#include <QMessageBox>
#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace main_window {

struct Question {
  QString title;
  QString text;
  QString informative;
  std::vector<std::pair<QString, QMessageBox::ButtonRole>> buttons;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // The chosen path, or an empty text when cancelled.
  virtual QString save_file(QWidget* parent, const QString& title, const QString& proposed, const QString& filter);
  virtual QString open_file(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
  virtual void information(QWidget* parent, const QString& title, const QString& text);
  virtual void warning(QWidget* parent, const QString& title, const QString& text);
  // A warning with Yes and No, No the default; true only for Yes.
  virtual bool confirm(QWidget* parent, const QString& title, const QString& text);
  // The index of the button chosen, -1 for none.
  virtual int choose(QWidget* parent, const Question& question);
  // Qt's own About box, not a message sheet.
  virtual void about(QWidget* parent, const QString& title, const QString& text);
};

// Where file dialogs start: the desktop's documents folder where it exists, else the home folder.
QString documents_folder();

}  // namespace main_window
