// An import column's sections: New, Linked, Linked elsewhere and Ignored, laid out again only
// when what they show changed. Rows of unchanged items are taken out of the layout and put back
// where their item now stands; the captions, texts and buttons around them are made anew, and
// everything no longer needed is hidden, detached and deleted later, never during a layout. A
// page more of a section is placed in the layout as it stands, before the section's button.
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>

#include <QSpacerItem>

#include "imports/imports_controller.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

namespace {

using corebridge::Json;

void retire(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

const Json& list_of(const Json& data, const char* key) {
  static const Json none = Json::array();
  const Json& items = imports_view::field(data, key);
  return items.is_array() ? items : none;
}

QString counted(const char* caption, std::size_t count) {
  return QString::fromUtf8(caption) + QStringLiteral(" \u00B7 ") + QString::number(count);
}

}  // namespace

const char* section_key(Section section) {
  switch (section) {
    case Section::New: return "new";
    case Section::Linked: return "linked";
    case Section::Elsewhere: return "elsewhere";
    case Section::Ignored: return "ignored";
  }
  return "new";
}

void ImportColumn::_build() {
  _restoring = true;
  std::map<RowKey, BuiltRow> old = std::move(_rows);
  _rows.clear();
  // The spacers and buttons go with the layout's items below.
  _slots.clear();
  more_buttons_.fill(nullptr);
  while (QLayoutItem* item = sections->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      if (!qobject_cast<ItemRow*>(w)) retire(w);
    } else if (QLayout* inner = item->layout()) {
      imports_view::_drop_layout(inner);
    }
    delete item;
  }
  const theme::ThemeTokens& t = theme::current_tokens();
  names_ = imports::source_names(&feed);
  style_ = imports_view::_style_key();
  static const Json no_items = Json::array();
  _sections = {&list_of(data, "new"), &list_of(data, "linked"), &list_of(data, "elsewhere"),
               ignored_open ? &list_of(data, "ignored") : &no_items};
  auto release_old = [&old] {
    for (auto& [key, built] : old)
      if (built.row) retire(built.row);
    old.clear();
  };
  if (held()) {
    _sections.fill(&no_items);
    release_old();
    _restoring = false;
    return;
  }

  // Shown at once, as a built row is: a widget the layout shows later would hold no room in the
  // places the rows near the screen are found by, nor in the scroll range, until the event loop runs.
  auto add = [&](QWidget* widget, Qt::Alignment alignment = {}) {
    sections->addWidget(widget, 0, alignment);
    widget->show();
  };
  // A row of an unchanged item is put back; any other gets a spacer until it comes near.
  auto fill = [&](Section section) {
    const Json& items = *_sections[static_cast<int>(section)];
    const int limit = _limits[static_cast<int>(section)];
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < std::min(limit, count); ++i) {
      const Json& item = items[i];
      const RowKey key{section, imports_view::text(item, "key").toStdString()};
      if (auto found = old.find(key); found != old.end()) {
        BuiltRow& built = found->second;
        if (built.row && built.look.item == item && built.look.names == names_ && built.look.style == style_) {
          sections->addWidget(built.row);
          _rows[key] = std::move(built);
          old.erase(found);
          continue;
        }
        if (built.row) retire(built.row);
        old.erase(found);
      }
      Slot slot = spaced(section, static_cast<std::size_t>(i));
      sections->addItem(slot.spacer);
      _slots.push_back(std::move(slot));
    }
    if (count > limit) {
      QPushButton* more = _more_button(section, count - limit);
      more_buttons_[static_cast<int>(section)] = more;
      add(more, Qt::AlignLeft);
    }
  };
  auto muted = [&](const QString& words) {
    return imports_view::_shrinkable(plain::label(words, {.size = 12, .color = t.text_muted, .wrap = true}, content));
  };

  const Json& fresh = *_sections[0];
  add(_caption(fresh.empty() ? QStringLiteral("New") : counted("New", fresh.size()), content));
  if (!imports_view::truthy(imports_view::field(data, "downloaded")))
    add(muted(QStringLiteral("Press Sync to download this calendar on this computer.")));
  else if (fresh.empty())
    add(muted(QStringLiteral("Nothing new. You're all caught up.")));
  fill(Section::New);

  if (const Json& linked = *_sections[1]; !linked.empty()) {
    sections->addSpacing(6);
    add(_caption(counted("Linked", linked.size()), content));
    fill(Section::Linked);
  }
  if (const Json& elsewhere = *_sections[2]; !elsewhere.empty()) {
    sections->addSpacing(6);
    add(_caption(counted("Linked elsewhere", elsewhere.size()), content));
    fill(Section::Elsewhere);
  }
  if (const Json& ignored = list_of(data, "ignored"); !ignored.empty()) {
    sections->addSpacing(6);
    auto* header = new QWidget(content);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto* chevron = new ChevronButton(ignored_open, header);
    chevron->setFocusPolicy(Qt::TabFocus);
    chevron->setAccessibleName(ignored_open ? QStringLiteral("Hide ignored items") : QStringLiteral("Show ignored items"));
    guarded::guarded_connect(chevron, &ChevronButton::clicked, this, &ImportColumn::_toggle_ignored);
    line->addWidget(chevron);
    line->addWidget(_caption(counted("Ignored", ignored.size()), header), 1);
    add(header);
    fill(Section::Ignored);
  }

  const Json& hidden = imports_view::field(imports_view::field(data, "counts"), "hidden");
  const long long hidden_count = hidden.is_number_integer() ? hidden.get<long long>() : 0;
  if (hidden_count != 0) {
    sections->addSpacing(4);
    QString note = QString::number(hidden_count) + QStringLiteral(" more not shown: older, cleared");
    if (!imports_view::truthy(imports_view::field(feed, "include_events"))) note += QStringLiteral(", or calendar events");
    note += QLatin1Char('.');
    add(imports_view::_shrinkable(plain::label(note, {.size = 11, .color = t.text_dim, .wrap = true}, content)));
  }
  sections->addStretch(1);
  release_old();
  order_stops();
  _fill_near();
  schedule_fill();
  _restore_scroll(_scroll_value, 3);
}

ImportColumn::Slot ImportColumn::spaced(Section section, std::size_t index) const {
  const Json& item = (*_sections[static_cast<int>(section)])[index];
  const int shape = row_shape(section, item);
  return Slot{{section, imports_view::text(item, "key").toStdString()},
              index,
              new QSpacerItem(0, spacer_height(shape), QSizePolicy::Minimum, QSizePolicy::Fixed),
              shape};
}

void ImportColumn::place_page(Section section, int from) {
  const int at = static_cast<int>(section);
  QPushButton* more = more_buttons_[at];
  if (!more) return;
  const Json& items = *_sections[at];
  const int count = static_cast<int>(items.size());
  const int to = std::min(_limits[at], count);
  // The slots stay in layout order: these come after every slot of this section and those above.
  std::vector<Slot> page;
  int place = sections->indexOf(more);
  for (int i = from; i < to; ++i) {
    page.push_back(spaced(section, static_cast<std::size_t>(i)));
    sections->insertSpacerItem(place++, page.back().spacer);
  }
  const auto below = std::find_if(_slots.begin(), _slots.end(),
                                  [&](const Slot& slot) { return slot.key.first > section; });
  _slots.insert(below, std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
  if (count > to) {
    word_more(*more, section, count - to);
    return;
  }
  sections->removeWidget(more);
  retire(more);
  more_buttons_[at] = nullptr;
}

ItemRow* ImportColumn::_make_row(Section section, const Json& item) {
  switch (section) {
    case Section::New: return _new_row(item);
    case Section::Linked: return _linked_row(item, names_);
    case Section::Elsewhere: return _elsewhere_row(item);
    case Section::Ignored: return _ignored_row(item);
  }
  return _new_row(item);
}
