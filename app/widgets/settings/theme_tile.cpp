/*
 * Sorts theme ids into the picker's titled groups and paints a theme as a tile. Grouping filters a
 * fixed table by the ids given, so the table's order decides the display order. A tile copies its
 * tokens once, then paints in layers: the body through a layer cache, the keyboard's line, and
 * last the name. Focus and text thus stay out of the cached picture, and the name's fit is
 * remembered separately between paints.
 */
#include "widgets/settings/theme_tile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <set>

#include "look/glass_paint.h"
#include "look/layer_cache.h"
#include "widgets/key_focus.h"

namespace theme_tile {

const std::vector<Group>& THEME_GROUPS() {
  static const std::vector<Group> groups = {
      {QStringLiteral("Neutral"), {"moonlight", "midnight", "graphite", "stone"}},
      {QStringLiteral("Colour"), {"azure", "tide", "aurora", "forest", "honey", "ember", "sakura", "dusk"}},
  };
  return groups;
}

std::vector<Group> theme_groups(const std::vector<QString>& theme_ids) {
  const std::set<QString> known(theme_ids.begin(), theme_ids.end());
  // Gathers the ids of all groups, kept or not, before leftovers are looked for. With {"stone",
  // "x"} the result is Neutral {"stone"} and Colour {"x"}; a group left without ids keeps its
  // title.
  std::set<QString> named;
  std::vector<Group> groups;
  for (const auto& [title, ids] : THEME_GROUPS()) {
    std::vector<QString> kept;
    for (const QString& id : ids) {
      named.insert(id);
      if (known.count(id)) kept.push_back(id);
    }
    groups.emplace_back(title, std::move(kept));
  }
  // back() below needs at least one group.
  if (groups.empty()) return groups;
  for (const QString& id : theme_ids)
    if (!named.count(id)) groups.back().second.push_back(id);
  return groups;
}

std::vector<Group> theme_groups() {
  std::vector<QString> ids;
  for (const theme::ThemeTokens& t : theme::THEMES()) ids.push_back(t.id);
  return theme_groups(ids);
}

QColor _ink_on(const QString& colour) {
  const QColor c(colour);
  // The channels are weighted as stored, without linearising: "#808080" gives about 0.502 and
  // takes the dark ink, "#7F7F7F" about 0.498 and takes white.
  const double luminance = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
  return QColor(luminance > 0.5 ? QStringLiteral("#14161C") : QStringLiteral("#FFFFFF"));
}

NameFit _fit_name(const QFont& base, const QString& name, int available) {
  QFont font = base;
  font.setBold(true);
  for (int size : {13, 12, 11}) {
    font.setPixelSize(size);
    if (QFontMetricsF(font).horizontalAdvance(name) <= available) return {size, name};
  }
  // Nothing fits whole: the smallest size, cut.
  return {11, QFontMetrics(font).elidedText(name, Qt::ElideRight, available)};
}

}  // namespace theme_tile

ThemeTile::ThemeTile(const theme::ThemeTokens& tokens) : _tokens(tokens) {
  setText(tokens.name);
  setCheckable(true);
  setFixedHeight(HEIGHT);
  setCursor(Qt::PointingHandCursor);
  // Repaints on enter and leave, which keeps underMouse() in paintEvent current.
  setAttribute(Qt::WA_Hover);
  key_focus::wear_ring(this);
  setAccessibleName(tokens.name + QStringLiteral(" theme"));
}

void ThemeTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const bool checked = isChecked();
  const bool lit = underMouse();
  const double radius = theme::corner(12.0);

  // Body, wash and swatch depend only on the state and the tile's own tokens: kept as a picture.
  const auto body = [&](QPainter& q) {
    QColor edge(_tokens.line);
    double width = 1.0;
    if (checked) {
      edge = QColor(_tokens.accent);
      width = 2.0;
    } else if (lit) {
      edge = QColor(_tokens.line_strong).lighter(140);
      width = 1.2;
    }
    // A pen straddles its path, so half its width is taken off each side: the 2 px edge stays
    // wholly inside r.
    const QRectF shape = r.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    q.setPen(QPen(edge, width));
    q.setBrush(QColor(_tokens.surface_2));
    q.drawRoundedRect(shape, radius, radius);
    q.setPen(Qt::NoPen);
    if (checked) {
      q.setBrush(theme::qcolor(_tokens.accent, 34));
      q.drawRoundedRect(shape, radius, radius);
    }
    const double cy = r.center().y();
    const QString* colours[] = {&_tokens.accent, &_tokens.week, &_tokens.all_time};
    for (int i = 0; i < 3; ++i) {
      q.setBrush(QColor(*colours[i]));
      // Centres stand 15, 22 and 29 px from r's left; with a 4 px radius neighbours overlap by 1
      // px and the last ends at 33, clear of the name at 39.
      q.drawEllipse(QPointF(r.left() + 15 + 7 * i, cy), 4.0, 4.0);
    }
  };
  layer_cache::Key key("theme tile");
  // The key must name everything body reads, or a stale picture is shown. Hover counts only while
  // unchecked, since a checked tile looks the same either way.
  key.add(checked).add(lit && !checked).add(radius);
  for (const QString* token : {&_tokens.accent, &_tokens.week, &_tokens.all_time, &_tokens.surface_2, &_tokens.line,
                               &_tokens.line_strong})
    key.add(*token);
  if (!layer_cache::paint(p, QRectF(rect()), key, body)) body(p);
  // A chosen tile wears its accent on its edge and in a wash: a ring in the accent would make
  // every tile Tab passes look chosen. The keyboard's ring is a line just inside the edge, with
  // no wash, in an ink apart from the chosen tile's edge (the applied theme's accent) and, on
  // this tile chosen, from its own.
  if (key_focus::ring_shown(this)) {
    const QColor applied(theme::current_tokens().accent);
    const QColor ink = checked ? glass_paint::ring_ink_apart({applied, QColor(_tokens.accent)})
                               : glass_paint::ring_ink_apart({applied});
    glass_paint::paint_focus_line(p, r, radius, ink);
  }

  const double text_left = r.left() + 39;
  // A tile 160 px wide has r from 1 to 159 and its text at 40, which leaves 111 px.
  const int available = std::max(0, static_cast<int>(r.right() - 8 - text_left));
  if (available <= 0) return;
  // The width starts at -1 and is positive here, so the first paint always measures.
  if (fit_width_ != available || fit_font_ != font() || fit_name_ != text()) {
    fit_ = theme_tile::_fit_name(font(), text(), available);
    fit_width_ = available;
    fit_font_ = font();
    fit_name_ = text();
  }
  QFont f = font();
  // Bold and the fitted size must match what _fit_name measured, or the name could overrun its
  // room.
  f.setBold(true);
  f.setPixelSize(fit_.pixel_size);
  p.setFont(f);
  p.setPen(QColor(_tokens.text));
  p.drawText(QRectF(text_left, r.top(), available, r.height()), Qt::AlignLeft | Qt::AlignVCenter, fit_.text);
}
