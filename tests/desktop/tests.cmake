# Desktop host tests: the real host of desktop/host in a Java machine that
# the desktop program's own start-up code starts, with the game's
# call-backs registered as the program registers them.
if(NOT TARGET orblix_host_jar)
  message(STATUS "desktop_tests: the desktop host is not built; its tests are skipped")
  return()
endif()
add_executable(desktop_tests ${srcs}
  ${CMAKE_SOURCE_DIR}/desktop/DesktopHost.cpp
  ${CMAKE_SOURCE_DIR}/desktop/JvmLauncher.cpp
  ${CMAKE_SOURCE_DIR}/desktop/SanitizerDefaults.cpp
  # The remembered window's file and the trace replay (their tests).
  ${CMAKE_SOURCE_DIR}/desktop/WindowState.cpp
  ${CMAKE_SOURCE_DIR}/desktop/TraceReplay.cpp)
add_dependencies(desktop_tests orblix_host_jar)
target_link_libraries(desktop_tests PRIVATE orblix_test_support GTest::gtest_main orblix
                      ${CMAKE_DL_LIBS})
target_compile_definitions(desktop_tests PRIVATE ORBLIX_HOST_JAR="${ORBLIX_HOST_JAR_FILE}"
                           ORBLIX_BUILD_LIBJVM="${ORBLIX_JDK}/lib/server/libjvm.so")
if(TARGET orblix-desktop)
  add_dependencies(desktop_tests orblix-desktop)
  target_compile_definitions(desktop_tests PRIVATE ORBLIX_DESKTOP_PROGRAM="$<TARGET_FILE:orblix-desktop>")
endif()
orblix_link_jvm_for_sanitizers(desktop_tests)
if(TARGET orblix-server)
  add_dependencies(desktop_tests orblix-server)
endif()
# TraceReplayTest replays traces that the simulator writes.
if(TARGET orblix-sim)
  add_dependencies(desktop_tests orblix-sim)
endif()
gtest_discover_tests(desktop_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300
             ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_RENDER_DRIVER=software;SDL_AUDIODRIVER=dummy")
