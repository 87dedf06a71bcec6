/*
 * Packs a list's id and a picture of its column into a drag and reads the id back from a drop,
 * both under board::GENRE_MIME.
 */
#include "views/tasks/genre_drag.h"

#include <QDrag>
#include <QMimeData>
#include <QStringDecoder>
#include <QWidget>

#include "views/tasks/board_plan.h"

namespace genre_drag {

QMimeData* drag_data(const std::string& genre_id) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(board::GENRE_MIME), QByteArray::fromStdString(genre_id));
  return data;
}

QPixmap drag_image(QWidget* column) {
  QPixmap image = column->grab();
  if (image.width() > MAX_IMAGE_WIDTH) image = image.scaledToWidth(MAX_IMAGE_WIDTH, Qt::SmoothTransformation);
  return image;
}

QDrag* make_drag(QWidget* column, const std::string& genre_id) {
  auto* drag = new QDrag(column);
  // The drag takes ownership of the data here.
  drag->setMimeData(drag_data(genre_id));
  const QPixmap image = drag_image(column);
  drag->setPixmap(image);
  drag->setHotSpot(QPoint(image.width() / 2, HOT_SPOT_Y));
  return drag;
}

std::optional<QString> dropped_genre_id(const QMimeData* data) {
  if (!data || !data->hasFormat(QString::fromLatin1(board::GENRE_MIME))) return std::nullopt;
  // The payload may come from another process: refuse bytes that are not UTF-8.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder returns a lazy proxy: converting it to QString does the decoding, so hasError()
  // tells nothing before this.
  QString id = decode(data->data(QString::fromLatin1(board::GENRE_MIME)));
  if (decode.hasError()) return std::nullopt;
  // An empty payload decodes without error and gives an empty id, not nullopt.
  return id;
}

}  // namespace genre_drag
