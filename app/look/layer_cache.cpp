#include "look/layer_cache.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace layer_cache {

namespace {

// Device pixels kept around `bounds`, for antialiased edges and pens up to 2 px wide centred on it.
constexpr int MARGIN = 1;

struct Entry {
  QImage image;  // device pixels, its top-left at an integer device position
  QPen pen;
  QBrush brush;
  quint64 used = 0;
};

struct Store {
  QHash<QByteArray, Entry> entries;
  QImage scratch;
  QImage mixed;  // where two pictures are mixed for a frame between them
  qint64 bytes = 0;
  quint64 clock = 0;

  void make_room(qint64 wanted) {
    while (bytes + wanted > BUDGET && !entries.isEmpty()) {
      auto oldest = entries.begin();
      for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->used < oldest->used) oldest = it;
      bytes -= oldest->image.sizeInBytes();
      entries.erase(oldest);
    }
  }
};

Store& store() {
  static Store s;
  return s;
}

// A translation, or a uniform scale with one: the cases a copy reproduces pixel for pixel.
bool copyable(const QPainter& painter) {
  const QTransform& t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0) return false;
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster && painter.opacity() == 1.0 &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

Key& Key::add(double v) {
  bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  return *this;
}

Key& Key::add(int v) {
  bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  return *this;
}

Key& Key::add(const QString& text) {
  add(static_cast<int>(text.size()));
  bytes_.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
  return *this;
}

namespace {

// Where a picture of `bounds` stands on `painter`'s device, and the entry that holds it, drawn
// first when there is none. Null where the picture would be too large to keep.
const Entry* kept(QPainter& painter, const QRectF& bounds, const Key& key, const std::function<void(QPainter&)>& draw,
                  QPointF* at) {
  const QTransform device = painter.deviceTransform();
  const QRectF area = device.mapRect(bounds);
  // The picture starts at a whole device pixel; where the layer falls within that pixel and the
  // scale decide its pixels as much as the key does.
  const double left = std::floor(area.left()) - MARGIN;
  const double top = std::floor(area.top()) - MARGIN;
  const QSize size(static_cast<int>(std::ceil(area.right() - left)) + MARGIN,
                   static_cast<int>(std::ceil(area.bottom() - top)) + MARGIN);
  if (size.isEmpty() || qint64(size.width()) * size.height() * 4 > LARGEST) return nullptr;

  Key full = key;
  full.add(device.m11()).add(area.left() - left).add(area.top() - top).add(bounds.width()).add(bounds.height());
  Store& s = store();
  auto it = s.entries.find(full.bytes());
  if (it == s.entries.end()) {
    // Drawn on one scratch image, which keeps its paint engine, and copied out: a paint engine
    // made for each new picture would cost more than the drawing. What falls outside the part
    // used is never copied, and the part is cleared before each drawing.
    QImage& scratch = s.scratch;
    if (scratch.width() < size.width() || scratch.height() < size.height())
      scratch = QImage(size.expandedTo(scratch.size()), QImage::Format_ARGB32_Premultiplied);
    const QRect used(QPoint(0, 0), size);
    Entry entry;
    QPainter layer(&scratch);
    layer.setCompositionMode(QPainter::CompositionMode_Source);
    layer.fillRect(used, Qt::transparent);
    layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
    layer.setRenderHint(QPainter::Antialiasing, true);
    layer.setTransform(device * QTransform::fromTranslate(-left, -top));
    draw(layer);
    entry.pen = layer.pen();
    entry.brush = layer.brush();
    layer.end();
    entry.image = scratch.copy(used);
    s.make_room(entry.image.sizeInBytes());
    s.bytes += entry.image.sizeInBytes();
    it = s.entries.insert(full.bytes(), std::move(entry));
  }
  it->used = ++s.clock;
  it->image.setDevicePixelRatio(device.m11());
  *at = device.inverted().map(QPointF(left, top));
  return &*it;
}

}  // namespace

bool paint(QPainter& painter, const QRectF& bounds, const Key& key, const std::function<void(QPainter&)>& draw) {
  if (!QCoreApplication::instance() || !copyable(painter)) return false;
  QPointF at;
  const Entry* entry = kept(painter, bounds, key, draw, &at);
  if (!entry) return false;
  painter.drawImage(at, entry->image);
  painter.setPen(entry->pen);
  painter.setBrush(entry->brush);
  return true;
}

bool paint_between(QPainter& painter, const QRectF& bounds, const Key& from_key,
                   const std::function<void(QPainter&)>& from, const Key& to_key,
                   const std::function<void(QPainter&)>& to, double t) {
  if (!QCoreApplication::instance() || !copyable(painter)) return false;
  QPointF at;
  const Entry* first = kept(painter, bounds, from_key, from, &at);
  if (!first) return false;
  // Held by value: keeping the second picture may push the first out of the store.
  const QImage start = first->image;
  const Entry* second = kept(painter, bounds, to_key, to, &at);
  if (!second || second->image.size() != start.size()) return false;
  // Premultiplied pixels mixed channel by channel, two channels at a time: the first at 1 - t,
  // the second at t, in 256ths. A mix of two valid premultiplied pixels is one.
  QImage& mixed = store().mixed;
  const QImage& end = second->image;
  const QSize size = start.size();
  if (mixed.width() < size.width() || mixed.height() < size.height())
    mixed = QImage(size.expandedTo(mixed.size()), QImage::Format_ARGB32_Premultiplied);
  const QRect used(QPoint(0, 0), size);
  const quint32 w = static_cast<quint32>(std::lround(std::clamp(t, 0.0, 1.0) * 256.0));
  for (int y = 0; y < size.height(); ++y) {
    const auto* a = reinterpret_cast<const quint32*>(start.constScanLine(y));
    const auto* b = reinterpret_cast<const quint32*>(end.constScanLine(y));
    auto* out = reinterpret_cast<quint32*>(mixed.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const quint32 rb = (((a[x] & 0xff00ffu) * (256 - w) + (b[x] & 0xff00ffu) * w) >> 8) & 0xff00ffu;
      const quint32 ag = (((a[x] >> 8) & 0xff00ffu) * (256 - w) + ((b[x] >> 8) & 0xff00ffu) * w) & 0xff00ff00u;
      out[x] = rb | ag;
    }
  }
  const double scale = start.devicePixelRatio();
  painter.drawImage(QRectF(at, QSizeF(size) / scale), mixed, QRectF(used));
  painter.setPen(second->pen);
  painter.setBrush(second->brush);
  return true;
}

void clear() {
  store().entries.clear();
  store().scratch = QImage();
  store().mixed = QImage();
  store().bytes = 0;
}

qint64 _bytes() { return store().bytes; }

}  // namespace layer_cache
