# The page channel against real web views: needs the X display to itself.
zsw_serial_tests(zsw_channel_tests LOCK zsw_display LABELS xvfb
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serial/channel_xvfb_test.cpp)
