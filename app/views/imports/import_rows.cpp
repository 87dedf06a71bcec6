// An import column's item rows, one builder per section, and what their buttons do. A builder
// reads only the item, the names of the source and the theme; library work waits for a press,
// which goes through the page as one change and one draw. A press keeps the item's key (Link…
// the whole item) as built, reads the column's record and the page at the press, and touches
// nothing of the row or column once the page's call returns: its draw may release both.
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <utility>

#include "imports/imports_controller.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "shell/guarded_connect.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "views/view_bases.h"
#include "widgets/imports/imports_parts.h"

namespace {

using corebridge::Json;
using imports_view::field;
using imports_view::text;
using imports_view::truthy;

using Decision = std::function<void(imports::ImportsController&, const std::string& feed_id)>;

// The first non-empty of the texts, else "Untitled".
QString first_of(std::initializer_list<QString> texts) {
  for (const QString& t : texts)
    if (!t.isEmpty()) return t;
  return QStringLiteral("Untitled");
}

// The fallback is static because a reference is returned. A missing, non-object or empty task all
// come back as that one empty object, so callers only have to test `empty()`, and field lookups on
// it find nothing.
const Json& task_of(const Json& item) {
  static const Json none = Json::object();
  const Json& task = field(item, "task");
  return task.is_object() && !task.empty() ? task : none;
}

// With a linked task, its own due (none: "No due date"); else the item's.
QString meta_for(const Json& item, const Json& task) {
  if (task.empty()) return ImportColumn::_meta(item);
  const Json& due = field(task, "due_at");
  // A `due_at` that isn't a string goes on as nullopt, which the two-argument `_meta` turns into a
  // JSON null. Calling the one-argument form here would show the item's due on a task that has
  // none.
  return ImportColumn::_meta(item, due.is_string() ? std::optional<std::string>(due.get<std::string>()) : std::nullopt);
}

// One change through the page at each press.
void run_on_press(ImportColumn* column, QPushButton* button, Decision decision) {
  // The column is held by QPointer, so a press that comes after the column is deleted does
  // nothing.
  guarded::guarded_connect(button, &QPushButton::clicked, button,
                           [col = QPointer<ImportColumn>(column), decision = std::move(decision)] {
                             if (!col) return;
                             views::ImportsViewBase& view = col->_view;
                             imports::ImportsController& controller = view.controller();
                             // The action carries its own copies of the id and the decision and
                             // refers to neither the column nor the button, either of which a draw
                             // may release. The controller is held by reference because the view,
                             // not the column, provides it.
                             view.run([&controller, id = col->feed_id, decision] { decision(controller, id); });
                           });
}

// The third argument joins the label and the title, so "Ignore" on a row titled "Essay 1" gives
// "Ignore Essay 1", which tells apart buttons that carry the same label in different rows.
QPushButton* decision_button(ImportColumn* column, const QString& text, const QString& tip, const QString& title,
                             Decision decision) {
  QPushButton* b = imports_view::_link_button(text, tip, text + QLatin1Char(' ') + title);
  run_on_press(column, b, std::move(decision));
  return b;
}

std::string key_of(const Json& item) { return text(item, "key").toStdString(); }

}  // namespace

namespace {

// The course, "Event" for an event, and the due text of `due`, joined.
QString meta_line(const Json& item, const Json& due) {
  // The due part is added even when `due` is null, so the line has at least one part. A course
  // "Biology" with kind "event" gives "Biology  ·  Event  ·  " followed by the due text; without a
  // course the line starts at "Event".
  QStringList parts;
  const QString course = text(item, "course");
  if (!course.isEmpty()) parts << course;
  if (text(item, "kind") == QLatin1String("event")) parts << QStringLiteral("Event");
  parts << imports_view::_due_text(due);
  return parts.join(QStringLiteral("  \u00B7  "));
}

}  // namespace

QString ImportColumn::_meta(const Json& item) { return meta_line(item, field(item, "due")); }

// An absent `due` means no due date here, not "take the item's": that is the difference from the
// one-argument form.
QString ImportColumn::_meta(const Json& item, std::optional<std::string> due) {
  return meta_line(item, due ? Json(std::move(*due)) : Json(nullptr));
}

// The title falls back from the item's title to its summary, and the same text goes into the
// buttons' third argument, so the row and its buttons name the item alike.
ItemRow* ImportColumn::_new_row(const Json& item) {
  const QString title = first_of({text(item, "title"), text(item, "summary")});
  auto* row = new ItemRow(title, _meta(item), row_parent_);
  QPushButton* link = imports_view::_link_button(QStringLiteral("Link\u2026"),
                                                 QStringLiteral("Make a task for this, or link it to one you have"),
                                                 QStringLiteral("Link ") + title);
  // The handler copies the item, as the link sheet needs more than its key. `link` takes both
  // records by value, so the sheet's loop can outlast this column.
  guarded::guarded_connect(link, &QPushButton::clicked, link, [col = QPointer<ImportColumn>(this), item] {
    if (col) col->_view.link(col->feed, item);
  });
  row->actions->addWidget(link);
  row->actions->addWidget(decision_button(this, QStringLiteral("Ignore"), QStringLiteral("Leave it out of New"), title,
                                          [key = key_of(item)](imports::ImportsController& c, const std::string& id) {
                                            c.ignore(id, key);
                                          }));
  row->actions->addStretch(1);
  return row;
}

// `names.first` is the source's name inside a sentence ("No longer on ...") and decides the Canvas
// wording; `names.second` opens a sentence ("... moved this to"). The linked task's title wins
// over the item's, so after a rename at the source the row keeps the task's title and the note
// below shows the new one.
ItemRow* ImportColumn::_linked_row(const Json& item, const std::pair<std::string, std::string>& names) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QString inner = QString::fromStdString(names.first);
  const QString leading = QString::fromStdString(names.second);
  const Json& task = task_of(item);
  const QString title = first_of({text(task, "title"), text(item, "title")});
  const std::string key = key_of(item);
  auto* row = new ItemRow(title, meta_for(item, task), row_parent_);
  // Done is read from the item's state here, while `_elsewhere_row` reads the task's `completed`.
  const bool done = text(item, "state") == QLatin1String("done");
  if (done) row->set_title_color(t.text_muted);
  const bool canvas = inner == QLatin1String("Canvas");
  // `what` is only wording and `field_name` is what reaches the controller: ("notes",
  // "description") reads "Use Canvas notes" but sends "description". The lambda captures by
  // reference and must not outlive this method, so the press handler inside it copies the key and
  // the field name.
  auto use_button = [&](const char* what, const char* field_name) {
    const QString words = canvas ? QStringLiteral("Use Canvas ") + QLatin1String(what)
                                 : QStringLiteral("Use calendar ") + QLatin1String(what);
    QPushButton* b = imports_view::_link_button(words, {}, words + QStringLiteral(" for ") + title);
    guarded::guarded_connect(b, &QPushButton::clicked, b,
                             [col = QPointer<ImportColumn>(this), key, f = std::string(field_name)] {
                               if (col) col->_use(key, f);
                             });
    return b;
  };
  // The checks are independent, so an item that was both moved and renamed gets two notes, each
  // with its own button.
  if (truthy(field(item, "moved_due")))
    row->add_note(leading + QStringLiteral(" moved this to ") + imports_view::_due_text(field(item, "moved_due")),
                  std::nullopt, use_button("date", "due"));
  if (truthy(field(item, "renamed")))
    row->add_note(leading + QStringLiteral(" renamed this to \u201C") + text(item, "title") + QStringLiteral("\u201D"),
                  std::nullopt, use_button("title", "title"));
  if (truthy(field(item, "description_changed")))
    row->add_note(leading + QStringLiteral(" changed the description"), std::nullopt,
                  use_button("notes", "description"));
  if (truthy(field(item, "missing"))) row->add_note(QStringLiteral("No longer on ") + inner, t.text_muted);
  if (done) {
    row->add_mark(QStringLiteral("Done"), t.success,
                  QStringLiteral("Done in Orvane. This doesn't submit anything to ") + inner + QLatin1Char('.'));
    row->actions->addSpacing(6);
  }
  // The stretch comes before Unlink and pushes it to the far end of the buttons; in the new and
  // ignored rows it comes last and keeps them at the start.
  row->actions->addStretch(1);
  row->actions->addWidget(decision_button(this, QStringLiteral("Unlink"),
                                          QStringLiteral("Keep the task, but stop following this item"), title,
                                          [key](imports::ImportsController& c, const std::string& id) {
                                            c.unlink(id, key);
                                          }));
  return row;
}

// A row without buttons: it shows the linked task and the calendar it is linked from, and offers
// no decision. As the task may be empty, the title tries the task, then the item's title, then its
// summary.
ItemRow* ImportColumn::_elsewhere_row(const Json& item) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const Json& task = task_of(item);
  const QString title = first_of({text(task, "title"), text(item, "title"), text(item, "summary")});
  auto* row = new ItemRow(title, meta_for(item, task), row_parent_);
  QString by = text(field(item, "linked_by"), "name");
  if (by.isEmpty()) by = QStringLiteral("another calendar");
  if (truthy(field(task, "completed"))) {
    row->set_title_color(t.text_muted);
    row->add_mark(QStringLiteral("Done"), t.success);
    row->actions->addStretch(1);
  }
  row->add_note(QStringLiteral("Linked from ") + by, t.accent);
  return row;
}

// Like a new row but with Unignore alone, so an item has to go back to New before it can be linked
// from here.
ItemRow* ImportColumn::_ignored_row(const Json& item) {
  const QString title = first_of({text(item, "title"), text(item, "summary")});
  auto* row = new ItemRow(title, _meta(item), row_parent_);
  row->actions->addWidget(decision_button(this, QStringLiteral("Unignore"), QStringLiteral("Put it back in New"), title,
                                          [key = key_of(item)](imports::ImportsController& c, const std::string& id) {
                                            c.unignore(id, key);
                                          }));
  row->actions->addStretch(1);
  return row;
}

// The key and the field name come by value because the draw made by `run` may release the row
// whose handler held them. The feed id is copied into the action for the same reason, and nothing
// of the column is read after `run`.
void ImportColumn::_use(std::string key, std::string field_name) {
  imports::ImportsController& controller = _view.controller();
  _view.run([&controller, id = feed_id, key = std::move(key), f = std::move(field_name)] {
    controller.use_feed_value(id, key, f);
  });
}
