# The browser tests: the web build (web/) made into the build tree and
# played in the installed Chromium through puppeteer-core, against an
# orblix-server that serves the page. They need emscripten, Chromium and
# the npm packages of tests/web (tools/install-deps.sh brings all three);
# without them the tests are left out, with one line saying why.
find_program(ORBLIX_EMCC em++)
find_program(ORBLIX_CHROMIUM NAMES chromium chromium-browser)
find_program(ORBLIX_NODE node)
set(web_tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
if(NOT ORBLIX_EMCC OR NOT ORBLIX_CHROMIUM OR NOT ORBLIX_NODE
   OR NOT EXISTS ${web_tests_dir}/node_modules/puppeteer-core)
  message(STATUS "Browser tests left out: emscripten, chromium or tests/web's npm packages missing "
                 "(tools/install-deps.sh installs them)")
  return()
endif()

# The page, built with emscripten's toolchain in a build of its own.
set(ORBLIX_WEB_PAGE ${CMAKE_BINARY_DIR}/web-page)
set(web_build ${CMAKE_BINARY_DIR}/web-build)
set(emscripten_toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
add_custom_target(orblix-web-page ALL
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/web -B ${web_build} -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_TOOLCHAIN_FILE=${emscripten_toolchain} -DORBLIX_WEB_OUT=${ORBLIX_WEB_PAGE}
          -DORBLIX_WERROR=${ORBLIX_WERROR}
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${CMAKE_COMMAND} --build ${web_build} -j 4
  COMMENT "Building the web page (emscripten)"
  USES_TERMINAL)

set(web_artefacts ${CMAKE_BINARY_DIR}/web-artefacts)
file(GLOB web_test_files CONFIGURE_DEPENDS ${web_tests_dir}/*.test.mjs)
foreach(file IN LISTS web_test_files)
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME web.${name} COMMAND ${ORBLIX_NODE} --test --test-concurrency=1 ${file}
           WORKING_DIRECTORY ${web_tests_dir})
  set_tests_properties(web.${name} PROPERTIES
    TIMEOUT 400
    # A browser and a game at once are enough for one machine's share.
    RESOURCE_LOCK orblix_browser
    ENVIRONMENT "ORBLIX_SERVER=$<TARGET_FILE:orblix-server>;ORBLIX_WEB_PAGE=${ORBLIX_WEB_PAGE};ORBLIX_WEB_ARTEFACTS=${web_artefacts};CHROMIUM=${ORBLIX_CHROMIUM};ORBLIX_DESKTOP=$<$<TARGET_EXISTS:orblix-desktop>:$<TARGET_FILE:orblix-desktop>>")
endforeach()
