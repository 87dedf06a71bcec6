// What a dragged task card carries: the task id under the task drag type, the stored title as
// plain text, and a picture of the card at most 280 px wide held by its centre.
#pragma once

#include "seam/models.h"

class QDrag;
class QMimeData;
class QWidget;

namespace card_drag {

inline constexpr int MAX_IMAGE_WIDTH = 280;

// The id's UTF-8 bytes under task_card::TASK_MIME and the title as text; the caller owns it.
QMimeData* drag_data(const models::Task& task);
// A drag of `card` (its parent) with that data, its picture and hot spot; not yet run.
QDrag* make_drag(QWidget* card, const models::Task& task);

}  // namespace card_drag
