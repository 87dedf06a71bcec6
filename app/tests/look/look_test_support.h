// What the look's tests share: a private glyph folder for each test, the look and theme put
// back afterwards, and reading painted pixels.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "look/theme.h"

namespace look_test {

// Points XDG_RUNTIME_DIR at a fresh folder, so glyphs are drawn where the test looks, and puts
// the environment, the look and the moonlight theme back afterwards.
class LookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_runtime_ = qgetenv("XDG_RUNTIME_DIR");
    had_runtime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    ASSERT_TRUE(tmp_.isValid());
    qputenv("XDG_RUNTIME_DIR", tmp_.path().toUtf8());
  }
  void TearDown() override {
    theme::set_tahoe(true);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    if (had_runtime_) qputenv("XDG_RUNTIME_DIR", saved_runtime_);
    else qunsetenv("XDG_RUNTIME_DIR");
  }
  QString glyphs() const { return tmp_.path() + "/orvane-glyphs"; }

  QTemporaryDir tmp_;

 private:
  QByteArray saved_runtime_;
  bool had_runtime_ = false;
};

// Every channel of `got` within `tol` of `want`.
inline ::testing::AssertionResult near_color(const QColor& got, const QColor& want, int tol) {
  int worst = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                        std::abs(got.blue() - want.blue()), std::abs(got.alpha() - want.alpha())});
  if (worst <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.name(QColor::HexArgb).toStdString() << ", want "
                                       << want.name(QColor::HexArgb).toStdString() << " (tolerance " << tol << ")";
}

// The largest difference of any channel between two pictures of one size; 255 when the sizes differ.
inline int worst_gap(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

}  // namespace look_test
