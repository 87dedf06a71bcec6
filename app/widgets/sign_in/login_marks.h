// The sign-in look's two still marks: the product's name as a gradient wordmark, and the app
// icon on a soft white glow. Fixed colours that follow neither the theme nor the look; no
// background of their own, so the page's backdrop shows around them. Both fix their size, so a
// wrapping Reveal reads it and no layout stretches them.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

namespace login_parts {

class Wordmark : public QWidget {
 public:
  // The text's advance + 24 wide (12 px each side), the font's height + 8 high.
  explicit Wordmark(const QString& text = QStringLiteral("Orvane"), int pixel_size = 52);

  QString text() const { return text_; }
  // The font the letters are drawn in: bold, `pixel_size`, 0.5 px tighter.
  const QFont& _font() const { return font_; }
  // For pages that settle everything at once; nothing here is in flight.
  void finish() { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QFont font_;
  int width_ = 0;
  int ascent_ = 0;
};

class LogoMark : public QWidget {
 public:
  // The side of the square the icon is drawn into; the widget is 28 px wider on each side.
  static constexpr int SIZE = 104;

  // Where the picture comes from, asked at the first paint: decoding the icon is a large part
  // of building a page that may never show (the log-in page behind a restored sign-in).
  using Source = std::function<QPixmap()>;

  // A null pixmap paints the glow alone.
  explicit LogoMark(const QPixmap& pixmap);
  explicit LogoMark(Source source);

  int side() const { return side_; }

 protected:
  // For a smaller mark: its fixed size and its painting both follow `side`.
  LogoMark(const QPixmap& pixmap, int side);
  LogoMark(Source source, int side);
  void paintEvent(QPaintEvent* event) override;

 private:
  Source source_;
  QPixmap pixmap_;
  int side_;
};

}  // namespace login_parts
