if(ZSW_TEST_BUILD)
  # The program on its own X server with a window manager (started by the test).
  add_test(NAME QuickChatDesktop
           COMMAND ${CMAKE_SOURCE_DIR}/host/app/desktop_tests/quick_chat_test.sh $<TARGET_FILE:zumi-switchyard>)
  set_tests_properties(QuickChatDesktop PROPERTIES TIMEOUT 180)
endif()
