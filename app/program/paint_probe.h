// A measuring hook for start-up: with ORVANE_FIRST_PAINT_PROBE naming a file, the program writes
// one line there once its window has first painted (the wall clock in microseconds, the widgets
// it holds, its peak memory in KiB) and quits. Without the variable it does nothing.
#pragma once

class QWidget;

namespace paint_probe {

void arm(QWidget* window);

}  // namespace paint_probe
