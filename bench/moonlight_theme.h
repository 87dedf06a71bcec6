// The benchmarks of cards, lists, the composer and the board measure in the default theme,
// applied once per process.
#pragma once

#include <QApplication>

#include "look/theme.h"

inline void use_moonlight() {
  static const bool themed = (theme::apply_theme(qApp, QStringLiteral("moonlight")), true);
  (void)themed;
}
