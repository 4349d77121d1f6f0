# Window and dialog built-ins against real windows: they need the X display
# (and its window manager) to themselves.
zsw_serial_tests(zsw_window_tests LOCK zsw_display LABELS xvfb
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serial/window_builtins_xvfb_test.cpp)
