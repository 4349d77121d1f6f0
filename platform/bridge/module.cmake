# The page channel against real web views: needs the X display to itself.
if(ZSW_TEST_BUILD)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(zsw_channel_tests ${CMAKE_CURRENT_LIST_DIR}/serial/channel_xvfb_test.cpp)
  target_link_libraries(zsw_channel_tests PRIVATE zsw_host GTest::gtest GTest::gtest_main)
  gtest_discover_tests(zsw_channel_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 RESOURCE_LOCK zsw_display LABELS xvfb)
endif()
