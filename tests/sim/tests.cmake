# sim_tests: the simulator's game loop, bots and trace, built from their own
# sources under tools/sim (the program's main and commands left out), and
# the orblix-sim program run from outside.
orblix_glob(SIM_TESTED_SOURCES tools/sim/Bot*.cpp tools/sim/SimGame*.cpp tools/sim/Trace*.cpp
  tools/sim/Session*.cpp)
add_executable(sim_tests ${srcs} ${SIM_TESTED_SOURCES})
target_link_libraries(sim_tests PRIVATE orblix orblix_test_support GTest::gtest_main)
if(TARGET orblix-sim)
  add_dependencies(sim_tests orblix-sim)
endif()
gtest_discover_tests(sim_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
