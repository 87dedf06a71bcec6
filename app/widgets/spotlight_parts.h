// Painted parts of the search overlay that other places draw too.
#pragma once

#include <QPointF>

class QPainter;

namespace spotlight {

// A magnifying glass around `center`: a ring of `radius` moved up and left by a quarter radius,
// and a handle running down and right. Draws with the painter's pen and brush and changes
// nothing on it; callers set a round-capped pen and no brush.
void paint_lens(QPainter& painter, const QPointF& center, double radius);

}  // namespace spotlight
