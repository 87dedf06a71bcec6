#include "dialogs/imports/verify_row.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/controls.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/plain.h"

namespace dialogs {

VerifyRow::VerifyRow(const QString& title, std::vector<Line> lines, QCheckBox* check, QWidget* parent)
    : QWidget(parent), check_(check) {
  setObjectName(QStringLiteral("verifyRow"));
  const theme::ThemeTokens& t = theme::current_tokens();
  panel_ = controls::_color(t.panel_soft);
  border_ = controls::_color(t.line);
  radius_ = static_cast<int>(theme::corner(12));

  // Its panel is all it paints: no window colour under it, outside the corners included.
  setAttribute(Qt::WA_NoSystemBackground);
  if (check_) check_->setParent(this);
  title_item_ = new RowText(PaintedText(imports_view::breakable(title), sized_font(font(), 13, QFont::DemiBold), true),
                            controls::_color(t.text));
  QStringList spoken;
  for (Line& line : lines) {
    line_items_.push_back(new RowText(
        PaintedText(imports_view::breakable(line.text), sized_font(font(), 12, QFont::Medium), true), line.color));
    spoken << line.text;
  }

  setAccessibleName(title);
  setAccessibleDescription(spoken.join(QLatin1Char('\n')));
  setToolTip(plain::plain_tooltip(title));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

VerifyRow::~VerifyRow() {
  delete title_item_;
  for (PaintedTextItem* line : line_items_) delete line;
}

int VerifyRow::text_left() const { return PAD_X + (check_ ? check_->sizeHint().width() + GAP : 0); }

int VerifyRow::text_width(int width) const { return std::max(1, width - text_left() - PAD_X); }

// The sheet and its scroll area ask for the rows' heights at several widths before they settle:
// the texts are measured without a layout of each width (most fit on one line at any of them),
// and laid out once, at the width they are painted at.
int VerifyRow::heightForWidth(int width) const {
  const int w = text_width(width);
  int texts = title_item_->text().measure_height(w);
  for (const PaintedTextItem* line : line_items_) texts += LINE_GAP + line->text().measure_height(w);
  return PAD_Y + std::max(texts, check_ ? check_->sizeHint().height() : 0) + PAD_Y;
}

void VerifyRow::place() {
  if (check_) check_->setGeometry(QRect(QPoint(PAD_X, PAD_Y), check_->sizeHint()));
  const int left = text_left();
  const int w = text_width(width());
  int y = PAD_Y;
  title_item_->setGeometry(QRect(left, y, w, title_item_->text().measure_height(w)));
  y += title_item_->geometry().height();
  for (PaintedTextItem* line : line_items_) {
    y += LINE_GAP;
    line->setGeometry(QRect(left, y, w, line->text().measure_height(w)));
    y += line->geometry().height();
  }
}

void VerifyRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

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
    q.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  };
  layer_cache::Key key("verify-row");
  key.add(box.width()).add(box.height()).add(panel_.name(QColor::HexArgb)).add(border_.name(QColor::HexArgb)).add(radius_);
  if (!layer_cache::paint(p, box, key, panel)) panel(p);
  title_item_->paint(p);
  for (const PaintedTextItem* line : line_items_) line->paint(p);
}

}  // namespace dialogs
