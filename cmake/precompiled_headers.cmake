# Most of a translation unit's compile time here is reading the same library headers again:
# the largest targets read them once, precompiled. Only headers of installed libraries go in,
# so that an edit to our own headers rebuilds no more than it did.
set(ORVANE_PCH_STD <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <string_view>
                   <utility> <vector>)
set(ORVANE_PCH_QT <QApplication> <QHBoxLayout> <QLabel> <QPainter> <QPointer> <QPushButton> <QTimer>
                  <QVBoxLayout> <QWidget>)

# orvane_precompile(TARGET [QT] [GTEST])
function(orvane_precompile target)
  cmake_parse_arguments(PCH "QT;GTEST" "" "" ${ARGN})
  set(headers ${ORVANE_PCH_STD} <nlohmann/json.hpp>)
  if(PCH_QT)
    list(APPEND headers ${ORVANE_PCH_QT})
  endif()
  if(PCH_GTEST)
    list(APPEND headers <gtest/gtest.h>)
    if(PCH_QT)
      list(APPEND headers <QSignalSpy> <QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
