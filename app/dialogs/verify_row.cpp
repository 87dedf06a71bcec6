/*
 * Paints one row holding a title, further lines of text and an optional check box on a rounded
 * panel. The constructor puts the texts into the layout as items, so the layout gives them their
 * places while the row keeps pointers to paint them by. Painting goes from back to front: first
 * the panel, through the layer cache, then the title and the lines. Colours and radius are read
 * from the theme once, at construction.
 */
#include "dialogs/verify_row.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/controls.h"
#include "widgets/plain.h"

namespace dialogs {

VerifyRow::VerifyRow(const QString& title, std::vector<Line> lines, QCheckBox* check, QWidget* parent)
    : QWidget(parent), check_(check) {
  setObjectName(QStringLiteral("verifyRow"));
  const theme::ThemeTokens& t = theme::current_tokens();
  panel_ = controls::_color(t.panel_soft);
  border_ = controls::_color(t.line);
  radius_ = static_cast<int>(theme::corner(12));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(PAD_X, PAD_Y, PAD_X, PAD_Y);
  row->setSpacing(GAP);
  if (check_) row->addWidget(check_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(LINE_GAP);
  title_item_ = new PaintedTextItem(PaintedText(imports_view::breakable(title), sized_font(font(), 13, QFont::DemiBold), true),
                                    controls::_color(t.text));
  texts->addItem(title_item_);
  QStringList spoken;
  for (Line& line : lines) {
    line_items_.push_back(new PaintedTextItem(
        PaintedText(imports_view::breakable(line.text), sized_font(font(), 12, QFont::Medium), true), line.color));
    texts->addItem(line_items_.back());
    spoken << line.text;
  }
  row->addLayout(texts, 1);

  // The texts are painted, not child labels, so the title and the joined lines are handed to
  // assistive technology here.
  setAccessibleName(title);
  setAccessibleDescription(spoken.join(QLatin1Char('\n')));
  setToolTip(plain::plain_tooltip(title));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int VerifyRow::text_left() const { return PAD_X + (check_ ? check_->sizeHint().width() + GAP : 0); }

QSize VerifyRow::sizeHint() const {
  const int width = 420;
  return {width, heightForWidth(width)};
}

// The height follows the width given (heightForWidth); measured at the narrowest width it would
// make every row's scroll area far taller than its rows.
QSize VerifyRow::minimumSizeHint() const {
  return {text_left() + PAD_X + 40, PAD_Y + QFontMetrics(title_item_->text().font()).height() + PAD_Y};
}

void VerifyRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  const auto panel = [&](QPainter& q) {
    q.setPen(QPen(border_, 1));
    q.setBrush(panel_);
    // A one-pixel pen is centred on its path; the half-pixel inset puts the border on whole pixels
    // and inside the widget.
    q.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  };
  layer_cache::Key key("verify-row");
  // The key must name everything the panel lambda draws with; a value left out would let an old
  // picture be reused after it changed.
  key.add(box.width()).add(box.height()).add(panel_.name(QColor::HexArgb)).add(border_.name(QColor::HexArgb)).add(radius_);
  if (!layer_cache::paint(p, box, key, panel)) panel(p);
  title_item_->paint(p);
  for (const PaintedTextItem* line : line_items_) line->paint(p);
}

}  // namespace dialogs
