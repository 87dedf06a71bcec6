// Pictures of painted layers kept for repainting: a layer that is painted again and again with
// the same look (a glass panel, a chip) is drawn once into an image and then copied. The caller's
// key holds everything besides placement that decides the pixels (look, state, token values,
// texts); the cache adds the size, the device scale and the sub-pixel position. So a new theme,
// look or size makes a new picture and no stale one is shown.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <functional>

class QPainter;

namespace layer_cache {

// What all kept pictures may hold together, and one alone: enough for a window of cards, panels
// and chips in a few states, while a theme change's pictures push out the old ones (the least
// recently shown go first).
inline constexpr qint64 BUDGET = 24 * 1024 * 1024;
inline constexpr qint64 LARGEST = 4 * 1024 * 1024;

// Builds a key from plain values and texts, each appended whole, so no two keys run together.
class Key {
 public:
  explicit Key(const char* kind) { bytes_.append(kind).append('\0'); }
  Key& add(double v);
  Key& add(int v);
  Key& add(bool v) { return add(v ? 1 : 0); }
  Key& add(const QString& text);
  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// Paints what `draw` paints inside `bounds` (logical coordinates) from the cached picture of
// `key`, drawing it first when there is none. `draw` gets a painter with antialiasing on and the
// caller's coordinates; it sets every pen, brush and font it uses. Afterwards the caller's
// painter holds the pen and brush `draw` ended with. Answers false, having painted nothing,
// where a copy could differ from painting directly: a device that is not a raster image, a
// rotated or sheared or unevenly scaled painter, an opacity, a composition mode other than
// source-over, a picture too large to keep, or a thread other than the application's.
bool paint(QPainter& painter, const QRectF& bounds, const Key& key, const std::function<void(QPainter&)>& draw);

// One frame of a change between two kept states: the pictures of `from` and `to` (each kept as
// `paint` keeps it), mixed `t` of the way from the first to the second, so that no picture of the
// frame itself is drawn or kept. Answers false, having painted nothing, where `paint` would.
bool paint_between(QPainter& painter, const QRectF& bounds, const Key& from_key,
                   const std::function<void(QPainter&)>& from, const Key& to_key,
                   const std::function<void(QPainter&)>& to, double t);

// Drops every kept picture.
void clear();
// Bytes the kept pictures hold.
qint64 _bytes();

}  // namespace layer_cache
