# sim_tests: the simulator's library (game loop, bots, trace) and the
# orblix-sim program run from outside.
add_executable(sim_tests ${srcs})
target_link_libraries(sim_tests PRIVATE orblix_sim orblix_test_support GTest::gtest_main)
if(TARGET orblix-sim)
  add_dependencies(sim_tests orblix-sim)
endif()
gtest_discover_tests(sim_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
