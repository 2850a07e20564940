# Precompiled headers: the standard library, GoogleTest and Qt headers that nearly every file
# includes are parsed once per target instead of once per file. Targets whose compile flags are
# the same share one (REUSE_FROM); should the flags ever drift apart, -Winvalid-pch with -Werror
# says so. Every file still includes what it uses: builds with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON (the release check of scripts/test) prove it.

# What the pure layer may use: no threads, clocks or files.
set(CORVANE_PURE_PCH_HEADERS
    <algorithm> <array> <cmath> <cstddef> <cstdint> <functional> <limits> <map> <memory> <optional>
    <set> <span> <string> <string_view> <unordered_map> <utility> <variant> <vector>)
set(CORVANE_PCH_HEADERS ${CORVANE_PURE_PCH_HEADERS}
    <atomic> <chrono> <deque> <filesystem> <mutex> <thread>)
set(CORVANE_QT_PCH_HEADERS
    <QObject> <QString> <QTimer> <QPointer> <QApplication> <QWidget> <QMainWindow> <QMenu>
    <QAction> <QPainter> <QPixmap> <QIcon>)
set(CORVANE_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)

# ccache caches files that use a precompiled header only when told that the header's macros and
# time stamps do not matter; clang also must leave the time stamp out of the header.
function(corvane_ccache_for_pch launcher)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${launcher} PARENT_SCOPE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-Xclang -fno-pch-timestamp)
  endif()
endfunction()
