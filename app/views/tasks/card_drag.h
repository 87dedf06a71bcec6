// What a dragged task carries: the task id under the task drag type and the stored title as
// plain text; a card's picture at most 280 px wide held by its centre. The nested loops of a
// task's menu and drag also run through here, so tests can stand in for them.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

#include "seam/models.h"

class QAction;
class QDrag;
class QMenu;
class QMimeData;
class QPixmap;
class QWidget;

namespace card_drag {

inline constexpr int MAX_IMAGE_WIDTH = 280;

// The id's UTF-8 bytes under task_card::TASK_MIME and the title as text; the caller owns it.
QMimeData* drag_data(const QString& task_id, const QString& title);
QMimeData* drag_data(const models::Task& task);
// A drag of `card` (its parent) with that data, its picture and hot spot; not yet run.
QDrag* make_drag(QWidget* card, const models::Task& task);
// A drag owned by `source` with `data`, the picture and the point of it held.
QDrag* make_drag(QWidget* source, QMimeData* data, const QPixmap& image, QPoint hot_spot);

// Stand-ins for the nested loops of a task's menu and drag (nothing: QMenu::exec and
// QDrag::exec). Each setter answers the one in place before.
using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& global_pos)>;
using DragRunner = std::function<void(QDrag& drag, Qt::DropActions actions)>;
MenuRunner set_menu_runner(MenuRunner runner);
DragRunner set_drag_runner(DragRunner runner);
// Runs the menu or the drag through the stand-in in place, else Qt's own loop. A drag Qt ran
// is deleted by Qt; a stand-in's dies with its source.
QAction* run_menu(QMenu& menu, const QPoint& global_pos);
void run_drag(QDrag& drag, Qt::DropActions actions);
// Whether a task's menu or drag loop runs now. A view that replaces its widgets meanwhile keeps
// the old ones (hidden) until `then` runs, once the outermost such loop has returned; at once
// when none runs.
bool in_loop();
void after_loops(std::function<void()> then);
// Hides a widget a view replaced and deletes it later, once no such loop runs.
void let_go(QWidget* widget);

}  // namespace card_drag
