// What a dragged list column carries: the list id under the list drag type and nothing else,
// and a picture of the column at most 220 px wide held 24 px below its top centre.
#pragma once

#include <QPixmap>
#include <QString>
#include <optional>
#include <string>

class QDrag;
class QMimeData;
class QWidget;

namespace genre_drag {

inline constexpr int MAX_IMAGE_WIDTH = 220;
inline constexpr int HOT_SPOT_Y = 24;

// The id's UTF-8 bytes under board::GENRE_MIME; the caller owns it.
QMimeData* drag_data(const std::string& genre_id);
// The column's own rendering, smoothly scaled down to MAX_IMAGE_WIDTH when wider.
QPixmap drag_image(QWidget* column);
// A drag of `column` (its parent) with that data, picture and hot spot, offering only a move;
// not yet run.
QDrag* make_drag(QWidget* column, const std::string& genre_id);
// The dragged list's id; nothing when the data carries no list or its bytes are not UTF-8.
std::optional<QString> dropped_genre_id(const QMimeData* data);

}  // namespace genre_drag
