# Window and dialog built-ins against real windows: they need the X display
# (and its window manager) to themselves.
if(ZSW_TEST_BUILD)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(zsw_window_tests ${CMAKE_CURRENT_LIST_DIR}/serial/window_builtins_xvfb_test.cpp)
  target_link_libraries(zsw_window_tests PRIVATE zsw_host GTest::gtest GTest::gtest_main)
  gtest_discover_tests(zsw_window_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 RESOURCE_LOCK zsw_display LABELS xvfb)
endif()
