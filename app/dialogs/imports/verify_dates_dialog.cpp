/*
 * Lays out a date check's report as captioned sections in a scroll area, above a footer that
 * depends on whether there are moves to offer. Each shown move gets a checked box paired with a
 * pointer to its report entry. Toggling a box runs _update_move(), which recounts selected() for
 * the button's text and enabled state. The Move button accepts the sheet, and the caller then
 * reads selected(), which works from the same boxes and report. The sections are built before the
 * footer, so the button's first count already sees every box.
 */
#include "dialogs/imports/verify_dates_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "dialogs/sheet_parts.h"
#include "dialogs/imports/verify_check.h"
#include "dialogs/imports/verify_row.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/button_keys.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

namespace dialogs {

namespace {

using imports_view::text;
using imports_view::verify_due_text;

const QString ARROW = QStringLiteral(" \u2192 ");

// The plural is a plain added "s", so `word` must be one that takes it: 1 gives "1 calendar", 0
// gives "0 calendars" and 2 with "linked task" gives "2 linked tasks".
QString counted(long long n, const char* word) {
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

QLabel* shrinkable_label(const QString& value, const plain::LabelStyle& style) {
  return imports_view::_shrinkable(plain::label(value, style));
}

QString or_untitled(const QString& title) { return title.isEmpty() ? QStringLiteral("Untitled") : title; }

// The sheet's due texts: hundreds of entries share a few dates, and each text costs the core
// several calls; one build formats each date once.
class DueTexts {
 public:
  // The flag is part of the key because one date string may read differently with and without it.
  // A value that is not a string has no key here and is formatted afresh each time.
  QString operator()(const corebridge::Json& value, bool wall_clock = false) {
    if (!value.is_string()) return verify_due_text(value, wall_clock);
    // One lookup both finds and reserves the entry: `fresh` is true only when the key was new, and
    // only then is the text made.
    auto [at, fresh] = texts_.try_emplace({value.get_ref<const std::string&>(), wall_clock});
    if (fresh) at->second = verify_due_text(value, wall_clock);
    return at->second;
  }

 private:
  std::map<std::pair<std::string, bool>, QString> texts_;
};

}  // namespace

// The report is moved into a const member before any row is built. The entry pointers kept in
// `checks` point into it, so it must stay unchanged for as long as the sheet lives.
VerifyDatesDialog::VerifyDatesDialog(QWidget* parent, imports::VerifyReport report_)
    : QDialog(parent), report(std::move(report_)) {
  QVBoxLayout* layout = frame_sheet(this, {.title = QStringLiteral("Verify dates"),
                                           .min_width = 480,
                                           .max_width = 600,
                                           .margins = {24, 22, 24, 20},
                                           .spacing = 12});
  const theme::ThemeTokens& t = theme::current_tokens();
  layout->addWidget(_heading(QStringLiteral("Verify dates")));

  const QString line = QStringLiteral("Checked ") + counted(report.checked, "calendar") + QStringLiteral(" and ") +
                       counted(report.linked, "linked task") + QLatin1Char('.');
  const plain::LabelStyle muted{.size = 13, .color = t.text_muted, .wrap = true};
  if (report.nothing()) {
    summary = shrinkable_label(QStringLiteral("Everything matches your calendars."),
                               {.size = 15, .weight = 600, .wrap = true});
    layout->addWidget(summary);
    layout->addWidget(shrinkable_label(line, muted));
  } else {
    summary = shrinkable_label(line, muted);
    layout->addWidget(summary);
  }

  // Transparent and frameless through the application's sheet: no sheet of their own, which
  // would restyle every row under them once more.
  scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setObjectName(QStringLiteral("verifyViewport"));
  scroll->viewport()->setAutoFillBackground(false);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("verifyBody"));
  body->setAutoFillBackground(false);
  sections = new QVBoxLayout(body);
  sections->setContentsMargins(0, 0, 6, 0);
  sections->setSpacing(8);
  _build_sections();
  // Added after the sections so that spare height falls below the last row. It also has to follow
  // them because _caption() reads the layout's item count to find the first caption.
  sections->addStretch(1);
  scroll->setWidget(body);
  // Grows with the report up to a ceiling: 2 entries ask for 90 + 128 = 218 pixels, 5 for 410, and
  // 6 would need 474 and so get 420. Beyond that the area scrolls.
  scroll->setMinimumHeight(std::min(420, 90 + 64 * _row_count()));
  layout->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(10);
  footer->addStretch();
  if (!report.to_move.empty()) {
    auto* later = new QPushButton(QStringLiteral("Not now"));
    later->setMinimumSize(92, 40);
    later->setAutoDefault(false);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(later);
    move_button = new QPushButton;
    move_button->setObjectName(QStringLiteral("primary"));
    move_button->setMinimumSize(120, 40);
    move_button->setDefault(true);
    connect(move_button, &QPushButton::clicked, this, &VerifyDatesDialog::_move);
    footer->addWidget(move_button);
    // Gives the button its first text, since the boxes were checked before anything listened to
    // them.
    _update_move();
  } else {
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("primary"));
    done->setMinimumSize(104, 40);
    done->setDefault(true);
    // Done rejects, so a sheet with nothing to move never ends Accepted and the caller has no
    // moves to make.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(done);
  }
  layout->addLayout(footer);
  button_keys::follow(this);
}

// Adds only the sections that have entries, the changeable one first. One DueTexts serves them
// all, so a date that appears in several sections is formatted once for each flag value.
void VerifyDatesDialog::_build_sections() {
  const theme::ThemeTokens& t = theme::current_tokens();
  DueTexts due_text;
  if (!report.to_move.empty()) {
    _caption(QStringLiteral("Moved in your calendar"),
             QStringLiteral("You changed these dates yourself, and the assignment has moved since. Checked ones "
                            "move to the calendar's date."));
    check_face_ = new QCheckBox(this);
    check_face_->hide();
    // A widget that is never shown is not polished by itself; this applies the style before the
    // rows take their look and size from it.
    check_face_->ensurePolished();
    const std::size_t shown = std::min<std::size_t>(report.to_move.size(), MOVE_ROWS_SHOWN);
    for (std::size_t i = 0; i < shown; ++i) {
      const corebridge::Json& entry = report.to_move[i];
      const QString title = text(entry, "title");
      auto* check = new VerifyCheck(check_face_);
      // Checked before toggled is connected: otherwise each of up to 300 rows would recount the
      // whole selection while the sheet is being built.
      check->setChecked(true);
      check->setCursor(Qt::PointingHandCursor);
      check->setAccessibleName(QStringLiteral("Move ") + title);
      connect(check, &VerifyCheck::toggled, this, &VerifyDatesDialog::_update_move);
      checks.emplace_back(check, &entry);
      // The person's date is formatted with the wall-clock flag and the calendar's without it, so
      // the two sides of the arrow are cached apart even when their strings are equal.
      _row(title,
           {{due_text(imports_view::field(entry, "due"), true) + ARROW + due_text(imports_view::field(entry, "calendar_due")),
             t.accent},
            {text(entry, "feed_name"), t.text_muted}},
           check);
    }
    // With 305 entries this says 5 more. They have no boxes of their own; selected() adds them
    // only while all 300 shown boxes stay checked.
    if (report.to_move.size() > shown) {
      sections->addWidget(shrinkable_label(QStringLiteral("\u2026and ") +
                                               QString::number(report.to_move.size() - shown) +
                                               QStringLiteral(" more, moved with these."),
                                           {.size = 12, .color = t.text_muted, .wrap = true}));
    }
  }
  if (!report.moved.empty()) {
    _caption(QStringLiteral("Moved for you"),
             QStringLiteral("These still followed their assignments, so syncing moved them."));
    for (const corebridge::Json& entry : report.moved)
      _row(or_untitled(text(entry, "title")),
           {{due_text(imports_view::field(entry, "from")) + ARROW + due_text(imports_view::field(entry, "to")),
             t.text_muted},
            {text(entry, "feed_name"), t.text_muted}});
  }
  if (!report.missing.empty()) {
    _caption(QStringLiteral("No longer in your calendar"), QStringLiteral("Their tasks stay in your lists."));
    for (const corebridge::Json& entry : report.missing)
      _row(text(entry, "title"), {{text(entry, "feed_name"), t.text_muted}});
  }
  if (!report.failed.empty()) {
    // Said only where there were others: `checked` counts the calendars read.
    const QString others = report.checked == 1  ? QStringLiteral("The other calendar was still checked.")
                           : report.checked > 1 ? QStringLiteral("The other calendars were still checked.")
                                                : QString();
    _caption(QStringLiteral("Couldn't check"), others);
    for (const corebridge::Json& entry : report.failed) _row(text(entry, "feed_name"), {{text(entry, "error"), t.danger}});
  }
}

// The extra gap goes above every caption but the first, whichever section that turns out to be: an
// empty layout means nothing stands above.
void VerifyDatesDialog::_caption(const QString& title, const QString& note) {
  if (sections->count() > 0) sections->addSpacing(6);
  sections->addWidget(shrinkable_label(title, {.size = 14, .weight = 700, .wrap = true}));
  if (!note.isEmpty())
    sections->addWidget(
        shrinkable_label(note, {.size = 12, .color = theme::current_tokens().text_muted, .wrap = true}));
}

// Turns each line's colour name into a colour once, when the row is made. Without `check` the row
// is for reading only, as in every section but the moves.
VerifyRow* VerifyDatesDialog::_row(const QString& title, std::vector<std::pair<QString, QString>> lines,
                                   VerifyCheck* check) {
  std::vector<VerifyRow::Line> painted;
  painted.reserve(lines.size());
  for (auto& [value, colour] : lines) painted.push_back({std::move(value), controls::_color(colour)});
  auto* row = new VerifyRow(title, std::move(painted), check);
  sections->addWidget(row);
  return row;
}

// Counts report entries, not built rows, so moves past the shown limit count too. That only feeds
// the minimum height, which is capped long before then.
int VerifyDatesDialog::_row_count() const {
  return static_cast<int>(report.to_move.size() + report.moved.size() + report.missing.size() +
                          report.failed.size());
}

// For 305 entries with all 300 boxes checked this gives 305 pairs; with one unchecked it gives
// 299, because the 5 unseen ones then stay put. With 300 entries or fewer the second loop has
// nothing to add.
import_sheets::Moves VerifyDatesDialog::selected() const {
  import_sheets::Moves out;
  const auto pair_of = [](const corebridge::Json& entry) {
    return std::pair{text(entry, "id").toStdString(), text(entry, "key").toStdString()};
  };
  for (const auto& [check, entry] : checks)
    if (check->isChecked()) out.push_back(pair_of(*entry));
  if (out.size() == checks.size())
    for (std::size_t i = checks.size(); i < report.to_move.size(); ++i) out.push_back(pair_of(report.to_move[i]));
  return out;
}

// Shows exactly what would be moved, unseen entries included: unchecking one box of 305 entries
// takes the text from "Move 305 tasks" to "Move 299 tasks". At none it reads "Move 0 tasks" and is
// disabled.
void VerifyDatesDialog::_update_move() {
  if (!move_button) return;
  const auto n = static_cast<long long>(selected().size());
  move_button->setText(QStringLiteral("Move ") + counted(n, "task"));
  move_button->setEnabled(n > 0);
}

// Asks again rather than relying on the button being disabled, so an Accepted end always comes
// with at least one move.
void VerifyDatesDialog::_move() {
  if (!selected().empty()) accept();
}

}  // namespace dialogs
