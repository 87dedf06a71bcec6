// What lies on the accent, in every theme: selected text in a field, a text box and a stepper
// (a line's selection shows where the keyboard is: the field's, or the stepper's in the second
// picture), a list's chosen row, a date pop-up's chosen day, and the switch off and on.
#include <QCalendarWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/screenshots/screenshot_states.h"
#include "widgets/forms/stepper.h"
#include "widgets/popup_chrome.h"
#include "widgets/switch.h"

namespace shots {

namespace {

// A captioned cell of the grid.
void put(QGridLayout* grid, int row, int column, const char* words, QWidget* part) {
  auto* cell = new QVBoxLayout;
  cell->setSpacing(6);
  cell->addWidget(caption(QString::fromLatin1(words)));
  cell->addWidget(part, 0, Qt::AlignLeft | Qt::AlignTop);
  cell->addStretch(1);
  grid->addLayout(cell, row, column);
}

QWidget* gallery(bool on_stepper) {
  auto* w = new Backdrop;
  w->resize(900, 520);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(24, 20, 24, 20);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(14);

  auto* field = new QLineEdit(QStringLiteral("Reading list"));
  field->setFixedWidth(220);
  field->selectAll();
  put(grid, 0, 0, on_stepper ? "A field" : "A field, the keyboard on it", field);
  auto* box = new QTextEdit;
  box->setPlainText(QStringLiteral("Read chapter four of the novel before Friday's class."));
  box->setFixedSize(240, 90);
  QTextCursor words(box->document());
  words.setPosition(5);
  words.setPosition(20, QTextCursor::KeepAnchor);
  box->setTextCursor(words);
  put(grid, 0, 1, "A text box", box);
  auto* stepper = new Stepper(1, 365);
  stepper->setValue(128);
  stepper->setFixedWidth(160);
  stepper->editor()->selectAll();
  put(grid, 0, 2, on_stepper ? "A stepper, the keyboard on it" : "A stepper", stepper);

  auto* list = new QListWidget;
  list->addItems({QStringLiteral("1.4.0"), QStringLiteral("1.3.2"), QStringLiteral("1.3.0")});
  list->setFixedSize(220, 120);
  list->setCurrentRow(1);
  put(grid, 1, 0, "A list's chosen row", list);
  auto* popup = new QFrame;
  popup->setObjectName(QStringLiteral("OpaquePopup"));
  popup->setStyleSheet(composer::_popup_chrome());
  auto* calendar = new QCalendarWidget;
  calendar->setSelectedDate(QDate(2026, 3, 12));
  calendar->setFixedSize(340, 230);
  auto* inside = new QVBoxLayout(popup);
  inside->setContentsMargins(8, 8, 8, 8);
  inside->addWidget(calendar);
  put(grid, 1, 1, "A date pop-up's chosen day", popup);

  auto* switches = new QWidget;
  auto* row = new QHBoxLayout(switches);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  row->addWidget(new ToggleSwitch(nullptr, false));
  row->addWidget(new ToggleSwitch(nullptr, true));
  put(grid, 0, 3, "A switch off and on", switches);
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(2, 1);

  // Once shown: a stepper writes its text as it shows, and the keyboard needs the window.
  QPointer<QLineEdit> line = on_stepper ? stepper->editor() : field;
  QTimer::singleShot(40, w, [w, line] {
    w->activateWindow();
    if (!line) return;
    line->setFocus(Qt::TabFocusReason);
    line->selectAll();
  });
  return w;
}

}  // namespace

void add_accent_states(Registry& states) {
  states.push_back({QStringLiteral("on-accent"), true, [] { return gallery(false); }});
  states.push_back({QStringLiteral("on-accent-stepper"), true, [] { return gallery(true); }});
}

}  // namespace shots
