# Host bridge tests: a real JVM plays the platform host. The test class
# com.qv.nw.ScoreWrapper (java/) declares the game's natives, records every
# call the bridge makes and calls back.
if(NOT ORBLIX_JNI OR NOT ORBLIX_JDK_FOUND)
  message(WARNING "host_tests: not built (ORBLIX_JNI is off or no JDK 17 was found)")
  return()
endif()

add_jar(host_test_jar
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/java/com/qv/nw/ScoreWrapper.java
  OUTPUT_NAME orblix-host-test
  OUTPUT_DIR ${CMAKE_BINARY_DIR}/lib)
get_target_property(host_test_jar_file host_test_jar JAR_FILE)

add_executable(host_tests ${srcs})
add_dependencies(host_tests host_test_jar)
target_link_libraries(host_tests PRIVATE orblix_test_support GTest::gtest_main orblix
                      ${ORBLIX_JDK}/lib/server/libjvm.so)
set_target_properties(host_tests PROPERTIES BUILD_RPATH ${ORBLIX_JDK}/lib/server)
target_compile_definitions(host_tests PRIVATE
  ORBLIX_HOST_TEST_JAR="${host_test_jar_file}"
  ORBLIX_GAME_LIBRARY="$<TARGET_FILE:orblix>")
gtest_discover_tests(host_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300
             ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The whole binary in one process as well: a test that leaves the host or
# the bridge changed fails the tests after it here, where CTest's one test
# per process would hide it. Half a second.
add_test(NAME host_tests.whole_binary COMMAND host_tests)
set_tests_properties(host_tests.whole_binary PROPERTIES TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
