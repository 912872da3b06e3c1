# Online screens: the recorded-replies host, and end to end against the
# reference game server, which the tests start on loopback themselves.
add_executable(online_tests ${srcs})
target_link_libraries(online_tests PRIVATE orblix_test_support GTest::gtest_main orblix)
if(TARGET orblix-server)
  add_dependencies(online_tests orblix-server)
endif()
gtest_discover_tests(online_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
