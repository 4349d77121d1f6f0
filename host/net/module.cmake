# Tests of the sign-in on its fixed loopback port: they cannot run side by
# side, so they get an executable of their own and one lock.
file(GLOB ZSW_NET_SERIAL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/serial/*_test.cpp)
zsw_serial_tests(zsw_net_serial_tests LOCK zsw_oidc_port_19847 SOURCES ${ZSW_NET_SERIAL_TESTS})
