# Tests of the sign-in on its fixed loopback port: they cannot run side by
# side, so they get an executable of their own and one lock.
if(ZSW_TEST_BUILD)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB ZSW_NET_SERIAL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/serial/*_test.cpp)
  add_executable(zsw_net_serial_tests ${ZSW_NET_SERIAL_TESTS})
  target_link_libraries(zsw_net_serial_tests PRIVATE zsw_host GTest::gtest GTest::gtest_main)
  gtest_discover_tests(zsw_net_serial_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 RESOURCE_LOCK zsw_oidc_port_19847)
endif()
