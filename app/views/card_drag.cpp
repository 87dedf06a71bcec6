/*
 * Builds the drag for a task card: the payload first, then a snapshot of the card as its picture.
 */
#include "views/card_drag.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include "views/task_card_text.h"

namespace card_drag {

QMimeData* drag_data(const models::Task& task) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(task_card::TASK_MIME), QByteArray::fromStdString(task.id));
  data->setText(QString::fromStdString(task.title));
  return data;
}

QDrag* make_drag(QWidget* card, const models::Task& task) {
  auto* drag = new QDrag(card);
  drag->setMimeData(drag_data(task));
  QPixmap image = card->grab();
  // The height follows the width: a 560 by 100 card becomes 280 by 50, and the hot spot below uses
  // that size.
  if (image.width() > MAX_IMAGE_WIDTH) image = image.scaledToWidth(MAX_IMAGE_WIDTH, Qt::SmoothTransformation);
  drag->setPixmap(image);
  drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
  return drag;
}

}  // namespace card_drag
