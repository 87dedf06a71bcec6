#include "views/tasks/genre_column.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "look/theme.h"
#include "rules/task_families.h"
#include "system/prefs.h"
#include "views/tasks/board_plan.h"
#include "views/tasks/genre_drag.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_list_view.h"
#include "widgets/overview.h"

namespace board {

ColorDot::ColorDot(QWidget* parent) : QWidget(parent) {
  setFixedSize(10, 10);
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ColorDot::set_color(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void ColorDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(color_.rgb()));
  p.drawEllipse(QRectF(rect()));
}

bool carries_task(const QMimeData* data) { return data && data->hasFormat(QString::fromLatin1(task_card::TASK_MIME)); }

bool carries_genre(const QMimeData* data) { return data && data->hasFormat(QString::fromLatin1(GENRE_MIME)); }

GenreColumn::GenreColumn(const views::Genre& genre, const ColumnParts& parts, QWidget* parent)
    : views::GenreColumnBase(parent, GlassCardOptions{QStringLiteral("GenreColumn"), {12, 12, 12, 12}, RADIUS}),
      genre_(genre),
      mode_(prefs::BOARD_LAYOUT_DEFAULT) {
  setAcceptDrops(true);
  body()->setSpacing(8);
  setMinimumWidth(BOARD_MIN_WIDTH);
  _set_size_policy(QSizePolicy::Expanding);

  tasks_ = parts.tasks();
  // The card list's scroll bar lies over the column's right margin, and the list keeps its strip
  // free while the bar is away: cards end where the composer does, scrolling or not.
  tasks_->keep_bar_strip = true;
  tasks_->verticalScrollBar()->ensurePolished();
  const int strip = std::clamp(tasks_->verticalScrollBar()->sizeHint().width(), 0, 12);
  body()->setContentsMargins(12, 12, 12 - strip, 12);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 0, strip, 0);
  header->setSpacing(10);
  dot_ = new ColorDot;
  dot_->hide();
  header->addWidget(dot_, 0, Qt::AlignVCenter);
  // A long name ends in "…" and shows whole in its tooltip, as the sidebar's row cuts it.
  title_ = new ElidedLabel(QString::fromStdString(genre_.name));
  // Its look comes from the application's sheet through the property: none of its own.
  title_->setProperty("columnPart", QStringLiteral("title"));
  title_->setCursor(Qt::OpenHandCursor);
  count_label_ = new QLabel(QStringLiteral("0"));
  count_label_->setTextFormat(Qt::PlainText);
  count_label_->setProperty("columnPart", QStringLiteral("count"));
  count_label_->hide();
  _style_title();
  header->addWidget(title_, 1);
  header->addWidget(count_label_, 0, Qt::AlignVCenter);
  body()->addLayout(header);

  composer_ = parts.composer();
  connect(composer_, &views::TaskComposerBase::submitted, this, &GenreColumn::add_task);
  connect(composer_, &views::TaskComposerBase::expanded, this, &GenreColumn::composer_expanded);
  auto* composer_row = new QHBoxLayout;
  composer_row->setContentsMargins(0, 0, strip, 0);
  composer_row->addWidget(composer_);
  body()->addLayout(composer_row, 0);

  // Drags over the cards are the column's: Qt hands them up once the list refuses them.
  tasks_->setAcceptDrops(false);
  tasks_->viewport()->setAcceptDrops(false);
  connect(tasks_, &views::TaskListViewBase::toggled, this, &GenreColumn::toggled);
  connect(tasks_, &views::TaskListViewBase::edit_requested, this, &GenreColumn::edit_requested);
  connect(tasks_, &views::TaskListViewBase::delete_requested, this, &GenreColumn::delete_requested);
  connect(tasks_, &views::TaskListViewBase::reschedule_requested, this, &GenreColumn::reschedule_requested);
  connect(tasks_, &views::TaskListViewBase::plan_project_requested, this, &GenreColumn::plan_project_requested);
  connect(tasks_, &views::TaskListViewBase::unproject_requested, this, &GenreColumn::unproject_requested);
  connect(tasks_, &views::TaskListViewBase::move_requested, this, &GenreColumn::move_requested);
  body()->addWidget(tasks_, 1);

  title_->installEventFilter(this);
  tasks_->installEventFilter(this);
  if (tasks_->widget()) tasks_->widget()->installEventFilter(this);
}

void GenreColumn::set_mode(const std::string& mode) {
  const std::string name = prefs::board_layout(mode);
  if (name == mode_) return;
  mode_ = name;
  const bool badges = mode_ != "board";
  dot_->setVisible(badges);
  count_label_->setVisible(badges);
  setMinimumWidth(mode_ == "adaptive" ? ADAPTIVE_MIN_WIDTH : BOARD_MIN_WIDTH);
  set_fit(mode_ == "list");
}

void GenreColumn::_set_size_policy(QSizePolicy::Policy vertical) {
  QSizePolicy policy(QSizePolicy::Expanding, vertical);
  // Its room in the row is kept before it is shown: columns added together are shown one after
  // the other, and each would otherwise be laid out among those shown before it, build the cards
  // that place shows, and let them go once the rest are shown.
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
}

void GenreColumn::set_fit(bool fit) {
  fit_ = fit;
  if (fit_) {
    _set_size_policy(QSizePolicy::Fixed);
    tasks_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _fit_tasks_height();
  } else {
    _set_size_policy(QSizePolicy::Expanding);
    tasks_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tasks_->setMinimumHeight(0);
    tasks_->setMaximumHeight(LIST_HEIGHT_MAX);
  }
  updateGeometry();
}

void GenreColumn::_fit_tasks_height() {
  if (!fit_) return;
  QWidget* content = tasks_->widget();
  if (!content) return;
  const int width = tasks_->card_width();
  int height = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
  if (height < 0) height = content->sizeHint().height();
  height = std::max(0, height);
  if (tasks_->minimumHeight() != height || tasks_->maximumHeight() != height) tasks_->setFixedHeight(height);
}

bool GenreColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tasks_ || (tasks_ && watched == tasks_->widget())) {
    // A resize comes from inside a layout, which fitting the list's height now would re-enter:
    // the fit follows it, once, before the window paints. A layout request comes on its own.
    if (fit_ && event->type() == QEvent::Resize) fit_soon_.ask();
    else if (fit_ && event->type() == QEvent::LayoutRequest) _fit_tasks_height();
    return false;
  }
  if (watched == title_) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress) {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::LeftButton) header_press_ = press->position().toPoint();
      return false;
    }
    if (type == QEvent::MouseMove && header_press_) {
      auto* move = static_cast<QMouseEvent*>(event);
      if ((move->position().toPoint() - *header_press_).manhattanLength() >= QApplication::startDragDistance()) {
        // The drag runs a nested loop in which a refresh may delete this column.
        QPointer<GenreColumn> alive(this);
        _start_genre_drag();
        if (alive) header_press_.reset();
        return true;
      }
    } else if (type == QEvent::MouseButtonRelease) {
      header_press_.reset();
    }
  }
  return views::GenreColumnBase::eventFilter(watched, event);
}

void GenreColumn::_start_genre_drag() {
  QDrag* drag = genre_drag::make_drag(this, genre_.id);
  drag->exec(Qt::MoveAction);
}

void GenreColumn::_style_title() {
  update();
  // The labels take the theme from the application's sheet; the dot paints the list colour.
  // One that does not read as a colour counts as none, and a list without a colour shows the
  // accent.
  const QColor stored(QString::fromStdString(genre_.color));
  dot_->set_color(stored.isValid() ? stored : QColor(theme::colors().TODAY));
}

void GenreColumn::set_genre(const views::Genre& genre) {
  genre_ = genre;
  title_->setText(QString::fromStdString(genre_.name));
  _style_title();
  composer_->set_context({genre_}, genre_.id, true);
}

void GenreColumn::set_tasks(std::vector<views::Task> tasks, bool hide_completed,
                            const std::optional<std::string>& highlight_id, views::DueRanks due_ranks,
                            std::size_t rendered_beside) {
  set_shared_tasks(models::share(std::move(tasks)), hide_completed, highlight_id, std::move(due_ranks), rendered_beside);
}

void GenreColumn::set_shared_tasks(std::vector<views::TaskPtr> tasks, bool hide_completed,
                                   const std::optional<std::string>& highlight_id, views::DueRanks due_ranks,
                                   std::size_t rendered_beside) {
  composer_->set_context({genre_}, genre_.id, true);
  count_ = static_cast<std::int64_t>(task_families::shown_count(tasks, hide_completed));
  count_label_->setText(QString::number(count_));
  views::TaskListOptions options;
  options.show_genre = false;
  options.hide_completed = hide_completed;
  options.highlight_id = highlight_id;
  options.due_ranks = std::move(due_ranks);
  options.of_one_list = true;
  options.rendered_beside = rendered_beside;
  tasks_->set_shared_tasks(std::move(tasks), {{genre_.id, genre_}}, options);
}

bool GenreColumn::apply_change(const views::ListChange& change, const std::optional<std::string>& highlight_id) {
  if (!tasks_->apply_change(change, highlight_id)) return false;
  count_ = static_cast<std::int64_t>(tasks_->card_count());
  count_label_->setText(QString::number(count_));
  return true;
}

void GenreColumn::apply_theme() {
  _style_title();
  update();
  composer_->apply_theme();
  // The cards paint in the colours of the moment: the new sheet's repaint shows the new theme,
  // with no card built again.
}

void GenreColumn::paintEvent(QPaintEvent* event) {
  views::GenreColumnBase::paintEvent(event);
  if (property("dropTarget").toString() == QLatin1String("true")) return;
  const double r = theme::corner(RADIUS) - 0.5;
  // A card's repaint inside the column (each frame of its hover) leaves the outline alone.
  if (!_reaches_outline(event->rect(), r)) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor color(QString::fromStdString(genre_.color));
  color.setAlpha(150);
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0), r, r);
}

bool GenreColumn::_reaches_outline(const QRect& dirty, double radius) const {
  // The stroke keeps within a few pixels of the edges, and within its corners' squares.
  constexpr int BAND = 3;
  const int corner = static_cast<int>(std::ceil(radius)) + BAND;
  const QRect all = rect();
  if (!all.adjusted(BAND, BAND, -BAND, -BAND).contains(dirty)) return true;
  for (const QPoint& at : {all.topLeft(), QPoint(all.right() - corner + 1, all.top()),
                           QPoint(all.left(), all.bottom() - corner + 1),
                           QPoint(all.right() - corner + 1, all.bottom() - corner + 1)})
    if (QRect(at, QSize(corner, corner)).intersects(dirty)) return true;
  return false;
}

void GenreColumn::_set_drop_style(bool active) {
  setProperty("dropTarget", active ? QStringLiteral("true") : QStringLiteral("false"));
  update();
}

void GenreColumn::dragEnterEvent(QDragEnterEvent* event) {
  if (carries_task(event->mimeData()) || carries_genre(event->mimeData())) {
    _set_drop_style(true);
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void GenreColumn::dragMoveEvent(QDragMoveEvent* event) {
  if (carries_task(event->mimeData()) || carries_genre(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void GenreColumn::dragLeaveEvent(QDragLeaveEvent* event) {
  _set_drop_style(false);
  event->accept();
}

void GenreColumn::dropEvent(QDropEvent* event) {
  _set_drop_style(false);
  const QMimeData* data = event->mimeData();
  if (carries_genre(data)) {
    const auto id = genre_drag::dropped_genre_id(data);
    if (!id) {
      event->ignore();
      return;
    }
    emit reorder_drag(*id);
    event->acceptProposedAction();
    return;
  }
  const auto id = task_list::dropped_task_id(data, genre_.id);
  if (!id) {
    event->ignore();
    return;
  }
  emit move_requested(*id, QString::fromStdString(genre_.id));
  event->acceptProposedAction();
}

}  // namespace board
