// The application's standard messages, each opened as a sheet with plain text. Every caller
// goes through these five (scripts/check_message_calls.sh refuses Qt's statics elsewhere);
// a box without a parent stays an ordinary dialog with its title bar; a box asked for under a shown
// sheet belongs to the topmost sheet over that window (sheet::owner), so it shows above it.
#pragma once

#include <QMessageBox>

#include <utility>
#include <vector>

namespace sheet {

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

// The box `message` runs, built and made a sheet but not shown: `text` as plain text, its first
// paragraph the box's heading (bold) and what follows the first blank line its body. On Linux
// it wears the application's icon with its role's glyph on the corner (message_icon), its
// buttons carry no icons and the application's focus ring, and their mnemonics are underlined
// only while Alt is held, as desktop Linux programs do.
QMessageBox* message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                         Buttons buttons = QMessageBox::Ok, Button default_button = QMessageBox::NoButton);

// The application's icon (the window icon, else its painting) at the box's icon size, with the
// glyph of `role` on its lower right quarter; alone for NoIcon.
QPixmap message_icon(const QMessageBox* box, QMessageBox::Icon role);

// Builds the box, shows `text` as plain text, makes it a sheet and runs it; answers the button
// that closed it. NoButton as the default leaves the choice to the box.
Button message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               Buttons buttons = QMessageBox::Ok, Button default_button = QMessageBox::NoButton);

// Sets the box's informative text, shown as plain text: Qt leaves that label in automatic format
// whatever the box's own text format.
void set_plain_detail(QMessageBox* box, const QString& detail);

// Runs a box built with message_box or choice_box and given buttons of its own, then frees it; true only when
// `go` closed it. A parent freed while the box runs takes the box with it: false.
bool run_box(QMessageBox* built, const QAbstractButton* go);

Button information(QWidget* parent, const QString& title, const QString& text, Buttons buttons = QMessageBox::Ok,
                   Button default_button = QMessageBox::NoButton);
Button warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons = QMessageBox::Ok,
               Button default_button = QMessageBox::NoButton);
Button critical(QWidget* parent, const QString& title, const QString& text, Buttons buttons = QMessageBox::Ok,
                Button default_button = QMessageBox::NoButton);
Button question(QWidget* parent, const QString& title, const QString& text,
                Buttons buttons = QMessageBox::Yes | QMessageBox::No, Button default_button = QMessageBox::NoButton);

// The About box built and made a sheet but not shown: `text` as message_box shows it beside the
// application's icon, with one OK button, as Qt's own about box has, but in the application's
// look (Qt's paints black or clear under it).
QMessageBox* about_box(QWidget* parent, const QString& title, const QString& text);
// That box run as `message` runs its box.
void about(QWidget* parent, const QString& title, const QString& text);

// A question with buttons of its own, added in order with their roles, built and made a sheet
// but not shown.
QMessageBox* choice_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                        const QString& informative,
                        const std::vector<std::pair<QString, QMessageBox::ButtonRole>>& buttons);
// That box run as `message` runs its box; answers the index of the button that closed it, or -1
// (Escape, closed, gone).
int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
           const QString& informative, const std::vector<std::pair<QString, QMessageBox::ButtonRole>>& buttons);

// Called once by the application object at start. C++ cannot swap Qt's statics, so this only
// marks that the sheet functions are in force; a second call changes nothing.
void install_message_sheets();
bool message_sheets_installed();

}  // namespace sheet
