# The desktop host's classes, compiled with the project's JDK 17 (ORBLIX_JDK,
# cmake/OrblixJDK.cmake) into orblix-host.jar next to the game's library.
if(NOT ORBLIX_JDK_FOUND OR NOT EXISTS ${ORBLIX_JDK}/bin/javac)
  message(WARNING "desktop host: no JDK 17 with javac; the program runs without its host")
  return()
endif()
file(GLOB ORBLIX_HOST_JAVA CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/com/qv/nw/*.java)
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -Xlint:all -Werror)
add_jar(orblix_host_jar
  SOURCES ${ORBLIX_HOST_JAVA}
  OUTPUT_NAME orblix-host
  OUTPUT_DIR ${CMAKE_BINARY_DIR}/lib)
get_target_property(ORBLIX_HOST_JAR_FILE orblix_host_jar JAR_FILE)
set(ORBLIX_HOST_JAR_FILE ${ORBLIX_HOST_JAR_FILE} CACHE INTERNAL "The desktop host's jar")
