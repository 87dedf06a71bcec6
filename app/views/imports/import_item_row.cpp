#include "views/imports/import_item_row.h"

#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/controls.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/painted_text.h"
#include "widgets/plain.h"

namespace {

// Rows are made by the hundred from the same few fonts and theme colours. A font made once keeps
// the engines it found, where a fresh copy looks them up again at its first measure; a colour
// text is parsed once. The GUI thread alone makes rows.
const QFont& row_font(const QFont& base, int px, QFont::Weight weight) {
  struct Made {
    QFont base;
    int px;
    QFont::Weight weight;
    QFont font;
  };
  static std::vector<Made> made;
  for (const Made& m : made)
    if (m.px == px && m.weight == weight && (m.base.isCopyOf(base) || m.base == base)) return m.font;
  // A new application font leaves the old ones unused: keep only the latest few.
  if (made.size() >= 16) made.erase(made.begin());
  made.push_back({base, px, weight, sized_font(base, px, weight)});
  return made.back().font;
}

QColor row_color(const QString& color) {
  static QHash<QString, QColor> parsed;
  auto it = parsed.constFind(color);
  if (it == parsed.constEnd()) {
    if (parsed.size() >= 64) parsed.clear();
    it = parsed.insert(color, controls::_color(color));
  }
  return *it;
}

// Breaks come at word boundaries and at the soft breaks of long runs; a piece still wider than
// the row (wide glyphs, a narrow column) breaks where the line ends rather than running out.
PaintedTextItem* text_item(const QString& text, const QFont& base, int px, QFont::Weight weight, const QString& color) {
  PaintedText painted(imports_view::breakable(text), row_font(base, px, weight), true);
  painted.set_break_long_words(true);
  return new RowText(std::move(painted), row_color(color));
}

// Qt asks a row for its height at the sections' hint width as well as at the width it is laid
// at, while each painted text keeps its lines for one width: heights kept here for the last few
// widths asked spare a layout pass of the sections from shaping every row's texts twice over.
class RowBox : public QVBoxLayout {
 public:
  using QVBoxLayout::QVBoxLayout;

  int heightForWidth(int width) const override { return at(width).height; }
  int minimumHeightForWidth(int width) const override { return at(width).least; }
  void invalidate() override {
    known_count_ = 0;
    QVBoxLayout::invalidate();
  }

 private:
  struct Known {
    int width = -1, height = -1, least = -1;
  };
  const Known& at(int width) const {
    for (int i = 0; i < known_count_; ++i)
      if (known_[static_cast<std::size_t>(i)].width == width) return known_[static_cast<std::size_t>(i)];
    Known& slot = known_[static_cast<std::size_t>(next_)];
    next_ = (next_ + 1) % static_cast<int>(known_.size());
    known_count_ = std::min(known_count_ + 1, static_cast<int>(known_.size()));
    // Never less than the box's least height, which the texts' boxes may make a pixel more than
    // their laid lines: the sections take that least height for the row anyway, and a row laid
    // shorter would leave those pixels as a band under the last row.
    slot = {width, std::max(QVBoxLayout::heightForWidth(width), minimumSize().height()), -1};
    // The box's own minimum asks heightForWidth first, which now finds this slot.
    slot.least = QVBoxLayout::minimumHeightForWidth(width);
    return slot;
  }
  mutable std::array<Known, 3> known_;
  mutable int known_count_ = 0, next_ = 0;
};

}  // namespace

ItemRow::ItemRow(const QString& title, const QString& meta, QWidget* parent) : QWidget(parent), title_(title) {
  setObjectName(QStringLiteral("importItem"));
  const theme::ThemeTokens& t = theme::current_tokens();
  panel_ = t.panel_soft;
  line_ = t.line;
  radius_ = static_cast<int>(theme::corner(12));
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Its panel is all it paints: no window colour under it, outside the corners included.
  setAttribute(Qt::WA_NoSystemBackground);
  box = new RowBox(this);
  box->setContentsMargins(12, 9, 10, 8);
  box->setSpacing(3);
  title_item_ = text_item(title, font(), 14, QFont::DemiBold, t.text);
  box->addItem(title_item_);
  if (!meta.isEmpty()) {
    meta_item_ = text_item(meta, font(), 12, QFont::Medium, t.text_muted);
    box->addItem(meta_item_);
  }
  actions = new QHBoxLayout;
  actions->setContentsMargins(0, 2, 0, 0);
  actions->setSpacing(2);
  box->addLayout(actions);
  describe();
}

void ItemRow::add_note(const QString& text, const std::optional<QString>& color, QPushButton* button) {
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  const QString ink = color && !color->isEmpty() ? *color : theme::current_tokens().accent;
  PaintedTextItem* note = text_item(text, font(), 12, QFont::DemiBold, ink);
  row->addItem(note);
  row->setStretch(0, 1);
  if (button) row->addWidget(button, 0, Qt::AlignVCenter);
  box->insertLayout(box->count() - 1, row);
  note_items_.push_back(note);
  describe();
}

void ItemRow::set_title_color(const QString& color) {
  title_item_->set_color(row_color(color));
  update();
}

void ItemRow::add_mark(const QString& text, const QString& color, const QString& tooltip) {
  mark_item_ = new PaintedTextItem(PaintedText(text, row_font(font(), 12, QFont::Bold), false), row_color(color));
  actions->addItem(mark_item_);
  mark_tip_ = tooltip;
}

QString ItemRow::title_text() const { return title_item_->text().spoken(); }
QString ItemRow::meta_text() const { return meta_item_ ? meta_item_->text().spoken() : QString(); }
QString ItemRow::mark_text() const { return mark_item_ ? mark_item_->text().text() : QString(); }

std::vector<QString> ItemRow::notes() const {
  std::vector<QString> out;
  for (const PaintedTextItem* n : note_items_) out.push_back(n->text().spoken());
  return out;
}

void ItemRow::describe() {
  setAccessibleName(title_);
  QStringList lines;
  if (meta_item_) lines << meta_item_->text().spoken();
  for (const PaintedTextItem* n : note_items_) lines << n->text().spoken();
  setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

bool ItemRow::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // Each tip over its own text only, as on a task card.
    const QPoint at = static_cast<QHelpEvent*>(e)->pos();
    QString tip;
    if (title_item_->geometry().contains(at)) tip = plain::plain_tooltip(title_);
    else if (mark_item_ && !mark_tip_.isEmpty() && mark_item_->geometry().contains(at)) tip = plain::plain_tooltip(mark_tip_);
    if (tip.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(e);
}

void ItemRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const int radius = radius_;
  const QString panel = panel_, line = line_;
  auto draw = [r, radius, panel, line](QPainter& q) {
    q.setPen(QPen(controls::_color(line), 1));
    q.setBrush(controls::_color(panel));
    q.drawRoundedRect(r, radius, radius);
  };
  layer_cache::Key key("import-item");
  key.add(panel).add(line).add(radius);
  if (!layer_cache::paint(p, QRectF(rect()), key, draw)) draw(p);
  title_item_->paint(p);
  if (meta_item_) meta_item_->paint(p);
  for (const PaintedTextItem* n : note_items_) n->paint(p);
  if (mark_item_) mark_item_->paint(p);
}
