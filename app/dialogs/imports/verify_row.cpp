#include "dialogs/imports/verify_row.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

#include "dialogs/imports/verify_check.h"

#include "look/layer_cache.h"
#include "look/theme.h"
#include "rules/imports_texts.h"
#include "widgets/controls.h"
#include "widgets/imports/imports_parts.h"
#include "widgets/key_focus.h"
#include "widgets/plain.h"

namespace dialogs {

namespace {

// A row with a check box is heard as that check box: its name, its state, a press to toggle it;
// the row's own texts are the description.
class CheckRowAccessible : public QAccessibleWidget {
 public:
  explicit CheckRowAccessible(VerifyRow* row) : QAccessibleWidget(row, QAccessible::CheckBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return check()->accessibleName();
    if (kind == QAccessible::Description)
      return QStringList{widget()->accessibleName(), widget()->accessibleDescription()}.join(QLatin1Char('\n'));
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = check()->isChecked();
    return s;
  }
  QStringList actionNames() const override { return QAccessibleWidget::actionNames() << toggleAction() << pressAction(); }
  void doAction(const QString& name) override {
    if (name == toggleAction() || name == pressAction()) check()->click();
    else QAccessibleWidget::doAction(name);
  }

 private:
  VerifyCheck* check() const { return static_cast<VerifyRow*>(widget())->check(); }
};

QAccessibleInterface* check_row_accessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("dialogs::VerifyRow")) return nullptr;
  auto* row = static_cast<VerifyRow*>(object);
  return row->check() ? new CheckRowAccessible(row) : nullptr;
}

}  // namespace

VerifyRow::VerifyRow(const QString& title, std::vector<Line> lines, VerifyCheck* check, QWidget* parent)
    : QWidget(parent), check_(check) {
  setObjectName(QStringLiteral("verifyRow"));
  const theme::ThemeTokens& t = theme::current_tokens();
  panel_ = controls::_color(t.panel_soft);
  border_ = controls::_color(t.line);
  radius_ = static_cast<int>(theme::corner(12));

  // Its panel is all it paints: no window colour under it, outside the corners included.
  setAttribute(Qt::WA_NoSystemBackground);
  if (check_) {
    static const bool installed = (QAccessible::installFactory(&check_row_accessible), true);
    (void)installed;
    check_->setParent(this);
    // Tab reaches it as it reached the check box; a click on the box focuses it (mousePressEvent).
    setFocusPolicy(Qt::TabFocus);
    // The box is painted: the keyboard's ring goes round the row, as round a card.
    key_focus::wear_ring(this);
    setMouseTracking(true);
    connect(check_, &VerifyCheck::toggled, this, [this] {
      update(check_rect_);
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(this, changed);
      QAccessible::updateAccessibility(&event);
    });
  }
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

QSize VerifyRow::check_size() const {
  QCheckBox* face = check_ ? check_->face() : nullptr;
  return face ? face->sizeHint() : QSize();
}

int VerifyRow::text_left() const { return PAD_X + (check_ ? check_size().width() + GAP : 0); }

int VerifyRow::text_width(int width) const { return std::max(1, width - text_left() - PAD_X); }

// The sheet and its scroll area ask for the rows' heights at several widths before they settle:
// the texts are measured without a layout of each width (most fit on one line at any of them),
// and laid out once, at the width they are painted at.
int VerifyRow::heightForWidth(int width) const {
  const int w = text_width(width);
  int texts = title_item_->text().measure_height(w);
  for (const PaintedTextItem* line : line_items_) texts += LINE_GAP + line->text().measure_height(w);
  return PAD_Y + std::max(texts, check_ ? check_size().height() : 0) + PAD_Y;
}

void VerifyRow::place() {
  if (check_) check_rect_ = QRect(QPoint(PAD_X, PAD_Y), check_size());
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
  key_focus::paint_ring(p, *this, box, radius_);
  p.end();
  if (check_) paint_check();
}

// Drawn as the face check box draws itself, with this row's focus, hover and state: a painter
// of its own, as the box had, clipped to the box.
void VerifyRow::paint_check() {
  QCheckBox* face = check_->face();
  if (!face || check_rect_.isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(this);
  option.palette = face->palette();
  option.fontMetrics = face->fontMetrics();
  option.direction = face->layoutDirection();
  option.rect = check_rect_;
  option.iconSize = face->iconSize();
  option.state.setFlag(QStyle::State_MouseOver, hovered_);
  if (pressed_) option.state |= QStyle::State_Sunken;
  option.state |= check_->isChecked() ? QStyle::State_On : QStyle::State_Off;
  const auto draw = [&](QPainter& q) {
    q.setRenderHint(QPainter::Antialiasing, false);
    q.setPen(face->palette().color(face->foregroundRole()));
    q.setFont(face->font());
    face->style()->drawControl(QStyle::CE_CheckBox, &option, &q, face);
  };
  QPainter p(this);
  p.setClipRect(check_rect_);
  // Three hundred boxes in a handful of states: each state is drawn once and copied.
  layer_cache::Key key("verify-check");
  key.add(static_cast<int>(option.state)).add(theme::active_theme()).add(theme::tahoe());
  if (!layer_cache::paint(p, QRectF(check_rect_), key, draw)) draw(p);
}

void VerifyRow::set_hovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  if (hovered) setCursor(check_->cursor());
  else unsetCursor();
  update(check_rect_);
}

void VerifyRow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (check_) update(check_rect_);
}

void VerifyRow::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (check_) update(check_rect_);
}

void VerifyRow::mouseMoveEvent(QMouseEvent* event) {
  if (check_) set_hovered(check_rect_.contains(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void VerifyRow::leaveEvent(QEvent* event) {
  if (check_) set_hovered(false);
  QWidget::leaveEvent(event);
}

void VerifyRow::mousePressEvent(QMouseEvent* event) {
  if (check_ && event->button() == Qt::LeftButton && check_rect_.contains(event->position().toPoint())) {
    pressed_ = true;
    setFocus(Qt::MouseFocusReason);
    update(check_rect_);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void VerifyRow::mouseReleaseEvent(QMouseEvent* event) {
  if (check_ && pressed_ && event->button() == Qt::LeftButton) {
    pressed_ = false;
    update(check_rect_);
    if (check_rect_.contains(event->position().toPoint())) check_->click();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void VerifyRow::keyPressEvent(QKeyEvent* event) {
  if (check_ && event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) {
      pressed_ = true;
      update(check_rect_);
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void VerifyRow::keyReleaseEvent(QKeyEvent* event) {
  if (check_ && event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat() && pressed_) {
      pressed_ = false;
      check_->click();
    }
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

}  // namespace dialogs
