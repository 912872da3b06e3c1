# SDL backend tests: drawn with the software renderer, no display needed
# (dummy video driver), sound through the dummy or disk audio driver.
add_executable(sdl_tests ${srcs})
target_link_libraries(sdl_tests PRIVATE orblix_test_support GTest::gtest_main orblix_sdl)
target_compile_definitions(sdl_tests PRIVATE
  ORBLIX_SDL_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}/data"
  ORBLIX_SDL_ACTUAL_DIR="${CMAKE_BINARY_DIR}/sdl-actual")
if(TARGET orblix-desktop)
  # The program tests run the real desktop program.
  add_dependencies(sdl_tests orblix-desktop)
  target_compile_definitions(sdl_tests PRIVATE ORBLIX_DESKTOP_PROGRAM="$<TARGET_FILE:orblix-desktop>")
endif()
# Listed from the sources (not discovered) so that the environment below
# reaches every test as three variables.
gtest_add_tests(TARGET sdl_tests SOURCES ${srcs} TEST_LIST sdl_test_names)
set_tests_properties(${sdl_test_names} PROPERTIES
  TIMEOUT 300
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_RENDER_DRIVER=software;SDL_AUDIODRIVER=dummy")
