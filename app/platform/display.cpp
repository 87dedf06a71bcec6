/*
 * Tests the running Qt platform's name against two exclusions; any other counts as interactive.
 */
#include "platform/display.h"

#include <QGuiApplication>

namespace display {

bool interactive() {
  const QString name = QGuiApplication::platformName();
  return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

}  // namespace display
