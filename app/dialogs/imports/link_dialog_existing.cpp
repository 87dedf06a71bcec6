// The link sheet's second page: the tasks the item may already be, suggestions first, then the
// rest by name, at most LINK_LIST_CAP rows at once, narrowed as the person types.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "dialogs/imports/link_dialog.h"
#include "dialogs/sheet_parts.h"
#include "look/theme.h"
#include "rules/code_points.h"
#include "rules/imports_texts.h"
#include "rules/projects.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/key_focus.h"
#include "widgets/plain.h"

namespace dialogs {

namespace {

const QString SEPARATOR = QStringLiteral("  \u00B7  ");

QString shown_title(const models::Task& task) { return QString::fromStdString(projects::shown_title(task)); }

// Lower-cased without a locale and held as code points: QString compares UTF-16 units, which
// would put characters beyond the Basic Multilingual Plane before U+E000..U+FFFF.
std::u32string search_key(const QString& text) {
  const QList<uint> units = text.toLower().toUcs4();
  return std::u32string(units.begin(), units.end());
}

// The same key at the end of `into`.
void append_search_key(std::u32string& into, const QString& text) {
  const QList<uint> units = text.toLower().toUcs4();
  into.append(units.begin(), units.end());
}

// The UTF-16 units of `text`. Keys hold no surrogates (toUcs4 replaces lone ones), so a match
// of one encoded key in another starts and ends on whole code points, as it would between the
// code points themselves.
qsizetype utf16_size(std::u32string_view text) {
  qsizetype size = 0;
  for (const char32_t c : text) size += QChar::requiresSurrogates(c) ? 2 : 1;
  return size;
}

// Writes `text` in UTF-16 from `out`; answers the unit past the last one written.
QChar* write_utf16(QChar* out, std::u32string_view text) {
  for (const char32_t c : text) {
    if (QChar::requiresSurrogates(c)) {
      *out++ = QChar(QChar::highSurrogate(c));
      *out++ = QChar(QChar::lowSurrogate(c));
    } else {
      *out++ = QChar(static_cast<char16_t>(c));
    }
  }
  return out;
}

QString utf16(std::u32string_view text) {
  QString out(utf16_size(text), Qt::Uninitialized);
  write_utf16(out.data(), text);
  return out;
}

// A 64-bit sketch of the characters a key holds: letters and digits a bit each, the rest
// sharing the remaining bits. A key can hold a query only if its sketch covers the query's, so
// a keystroke reads the sketches, one run of memory, and compares only the keys that pass.
std::uint64_t sketch(std::u32string_view text) {
  std::uint64_t bits = 0;
  for (const char32_t c : text) {
    unsigned bit = 0;
    if (c >= U'a' && c <= U'z') bit = static_cast<unsigned>(c - U'a');
    else if (c >= U'0' && c <= U'9') bit = 26 + static_cast<unsigned>(c - U'0');
    else bit = 36 + static_cast<unsigned>(c % 28);
    bits |= std::uint64_t{1} << bit;
  }
  return bits;
}

QString list_sheet() {
  const theme::ThemeTokens& tokens = theme::current_tokens();
  return QStringLiteral("QListWidget::item { padding: 7px 10px; margin: 1px 0; border-radius: %1px; }"
                        "QListWidget::item:selected { background: %2; color: %3; }")
      .arg(static_cast<int>(std::lround(theme::corner(10))))
      .arg(tokens.chip_active, tokens.text);
}

}  // namespace

QWidget* LinkDialog::_existing_page() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  search = new QLineEdit;
  search->setPlaceholderText(QStringLiteral("Search your tasks"));
  search->setMinimumHeight(fields::FIELD_HEIGHT);
  // Filling builds rows from task records: a failure there is logged, never carried out of Qt.
  guarded::guarded_connect(search, &QLineEdit::textChanged, this, &LinkDialog::_filter);
  layout->addWidget(search);

  results = new QListWidget;
  results->setMinimumHeight(220);
  results->setStyleSheet(list_sheet());
  // Its rows show which task is chosen; the ring, that the keyboard is on the list. On its edge:
  // the page gives the list its whole width, so a ring round it would be cut.
  key_focus::ring_over(results, {.radius = 12.0, .outset = 0});
  connect(results, &QListWidget::itemSelectionChanged, this, &LinkDialog::_selection_changed);
  connect(results, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* row) {
    results->setCurrentItem(row);
    _link_existing();
  });
  layout->addWidget(results, 1);

  more = _muted(QString(), 12);
  more->hide();
  layout->addWidget(more);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  QPushButton* back = link_style_button(QStringLiteral("Back"));
  connect(back, &QPushButton::clicked, this, [this] { _show_page(0); });
  buttons->addWidget(back);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setMinimumHeight(40);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  link_button = new QPushButton(QStringLiteral("Link"));
  link_button->setObjectName(QStringLiteral("primary"));
  link_button->setMinimumHeight(40);
  link_button->setMinimumWidth(104);
  link_button->setEnabled(false);
  connect(link_button, &QPushButton::clicked, this, &LinkDialog::_link_existing);
  buttons->addWidget(link_button);
  layout->addLayout(buttons);
  return page;
}

void LinkDialog::_show_existing() {
  _ensure_filled();
  _show_page(1);
  search->setFocus();
}

void LinkDialog::_ensure_filled() {
  if (!filled_) _filter(search->text());
}

const LinkDialog::OtherTasks& LinkDialog::_other_tasks() {
  if (others_) return *others_;
  if (tasks_source_) offered_ = tasks_source_();
  std::unordered_set<std::string_view> suggested_ids;
  for (const auto& [task, score] : suggested_) suggested_ids.insert(task.id);
  // Every key in one buffer, sorted as views into it: no string of its own per task.
  std::u32string points;
  std::vector<std::pair<std::size_t, const models::Task*>> starts;
  starts.reserve(offered_.size());
  for (const models::Task& task : offered_) {
    if (suggested_ids.contains(task.id)) continue;
    starts.emplace_back(points.size(), &task);
    append_search_key(points, shown_title(task));
  }
  std::vector<std::pair<std::u32string_view, const models::Task*>> keyed;
  keyed.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : points.size();
    keyed.emplace_back(std::u32string_view(points).substr(starts[i].first, end - starts[i].first), starts[i].second);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  OtherTasks others;
  others.keys = QString(utf16_size(points), Qt::Uninitialized);
  others.ends.reserve(keyed.size());
  others.sketches.reserve(keyed.size());
  others.tasks.reserve(keyed.size());
  QChar* const first = others.keys.data();
  QChar* out = first;
  for (const auto& [key, task] : keyed) {
    out = write_utf16(out, key);
    others.ends.push_back(out - first);
    others.sketches.push_back(sketch(key));
    others.tasks.push_back(task);
  }
  others_ = std::move(others);
  return *others_;
}

void LinkDialog::_filter(const QString& text) {
  filled_ = true;
  const std::u32string query = search_key(code_points::trimmed(text));
  std::vector<const models::Task*> listed;
  for (const auto& [task, score] : suggested_) {
    if (query.empty() || search_key(shown_title(task)).find(query) != std::u32string::npos) listed.push_back(&task);
  }
  const std::size_t suggested_count = listed.size();
  const auto cap = static_cast<std::size_t>(imports_view::LINK_LIST_CAP);
  const OtherTasks& others = _other_tasks();
  std::size_t total = suggested_count;
  if (query.empty()) {
    total += others.tasks.size();
    for (std::size_t i = 0; i < others.tasks.size() && listed.size() < cap; ++i) listed.push_back(others.tasks[i]);
  } else {
    const QString needle = utf16(query);
    const std::uint64_t wanted = sketch(query);
    const QStringView keys(others.keys);
    for (std::size_t i = 0; i < others.tasks.size(); ++i) {
      if ((others.sketches[i] & wanted) != wanted) continue;
      const qsizetype start = i == 0 ? 0 : others.ends[i - 1];
      if (keys.sliced(start, others.ends[i] - start).indexOf(needle) < 0) continue;
      ++total;
      if (listed.size() < cap) listed.push_back(others.tasks[i]);
    }
  }

  results->setUpdatesEnabled(false);
  {
    const auto updates_back_on = qScopeGuard([this] { results->setUpdatesEnabled(true); });
    results->clear();
    for (std::size_t i = 0; i < listed.size(); ++i) _add_result(*listed[i], i < suggested_count);
  }
  if (total > listed.size()) {
    more->setText(QStringLiteral("Showing %1 of %2. Type more of the name to narrow the list.")
                      .arg(listed.size())
                      .arg(total));
  }
  more->setVisible(total > listed.size());
  if (results->count() > 0) results->setCurrentRow(0);
  _selection_changed();
}

void LinkDialog::_add_result(const models::Task& task, bool suggested) {
  const QString title = shown_title(task);
  QString second;
  if (suggested) second += QStringLiteral("Suggested") + SEPARATOR;
  if (task.is_work_session()) second += QStringLiteral("Project work") + SEPARATOR;
  second += imports_view::_task_due_text(task.due_at);
  auto* row = new QListWidgetItem(title + QLatin1Char('\n') + second);
  row->setData(Qt::UserRole, QString::fromStdString(task.id));
  row->setToolTip(plain::plain_tooltip(title));
  results->addItem(row);
}

void LinkDialog::_selection_changed() { link_button->setEnabled(results->currentItem() != nullptr); }

void LinkDialog::_link_existing() {
  const QListWidgetItem* row = results->currentItem();
  if (!row) return;
  task_id = row->data(Qt::UserRole).toString().toStdString();
  choice = LinkChoice::existing;
  accept();
}

std::vector<std::string> LinkDialog::result_ids() {
  _ensure_filled();
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(results->count()));
  for (int i = 0; i < results->count(); ++i) ids.push_back(results->item(i)->data(Qt::UserRole).toString().toStdString());
  return ids;
}

}  // namespace dialogs
