# The desktop host's classes, compiled with the JDK 17 of the system (another
# JDK may sit beside it) into orblix-host.jar next to the game's library.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(ORBLIX_HOST_JDK /usr/lib/jvm/java-17-openjdk-arm64)
else()
  set(ORBLIX_HOST_JDK /usr/lib/jvm/java-17-openjdk-amd64)
endif()
if(NOT EXISTS ${ORBLIX_HOST_JDK}/bin/javac)
  message(STATUS "desktop host: no JDK 17 at ${ORBLIX_HOST_JDK}; the program runs without its host")
  return()
endif()
set(Java_JAVA_EXECUTABLE ${ORBLIX_HOST_JDK}/bin/java CACHE FILEPATH "")
set(Java_JAVAC_EXECUTABLE ${ORBLIX_HOST_JDK}/bin/javac CACHE FILEPATH "")
set(Java_JAR_EXECUTABLE ${ORBLIX_HOST_JDK}/bin/jar CACHE FILEPATH "")
find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)
file(GLOB ORBLIX_HOST_JAVA CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/com/qv/nw/*.java)
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -Xlint:all -Werror)
add_jar(orblix_host_jar
  SOURCES ${ORBLIX_HOST_JAVA}
  OUTPUT_NAME orblix-host
  OUTPUT_DIR ${CMAKE_BINARY_DIR}/lib)
get_target_property(ORBLIX_HOST_JAR_FILE orblix_host_jar JAR_FILE)
set(ORBLIX_HOST_JAR_FILE ${ORBLIX_HOST_JAR_FILE} CACHE INTERNAL "The desktop host's jar")
