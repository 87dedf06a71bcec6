// What the sidebar's tests share: a list row painted into a clear image by the rail's delegate,
// lists of the sample library, and the glide run until it settles.
#pragma once

#include <QImage>
#include <QListWidgetItem>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <string>

#include "seam/models.h"
#include "views/sidebar/genre_rail_paint.h"
#include "views/sidebar/genre_rail_rows.h"

namespace rail_test {

inline QListWidgetItem* add_row(genre_rail::GenreList& list, const QString& id, const QString& name,
                                const QString& color = QStringLiteral("#4A9FFF"), int count = 0) {
  auto* item = new QListWidgetItem(name);
  item->setData(genre_rail::ROLE_ID, id);
  item->setData(genre_rail::ROLE_COLOR, color);
  item->setData(genre_rail::ROLE_COUNT, count);
  item->setSizeHint(QSize(0, genre_rail::ROW_HEIGHT));
  list.addItem(item);
  return item;
}

// Row `row` of the list as its delegate paints it into a `width` by 34 image.
inline QImage paint_row(genre_rail::GenreList& list, int row, bool selected, int width = 200) {
  QImage image(width, genre_rail::ROW_HEIGHT, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, width, genre_rail::ROW_HEIGHT);
  option.font = list.font();
  option.state = selected ? QStyle::State_Selected : QStyle::State_None;
  {
    QPainter painter(&image);
    list.itemDelegate()->paint(&painter, option, list.model()->index(row, 0));
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Ticks the glide by hand until it stops; answers the ticks it took.
inline int settle(genre_rail::GenreList& list) {
  int ticks = 0;
  while (list.glide()->isActive() && ticks < 1000) {
    list._step();
    ++ticks;
  }
  return ticks;
}

inline models::Genre genre(const std::string& id, const std::string& name, const std::string& color = "#4A9FFF") {
  models::Genre g;
  g.id = id;
  g.name = name;
  g.color = color;
  return g;
}

}  // namespace rail_test
