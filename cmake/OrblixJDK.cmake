# Finds JDK 17 for the host bridge (jni.h at build time, libjvm for the tests
# and the desktop host). Another JDK may sit beside it in /usr/lib/jvm, so 17
# is pinned: ORBLIX_JDK names its folder (found from the machine's
# architecture, then from JAVA_HOME). Sets ORBLIX_JDK_FOUND.
if(NOT ORBLIX_JDK)
  set(_jdk_candidates)
  find_program(_dpkg dpkg)
  if(_dpkg)
    execute_process(COMMAND ${_dpkg} --print-architecture
                    OUTPUT_VARIABLE _arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_arch)
      list(APPEND _jdk_candidates /usr/lib/jvm/java-17-openjdk-${_arch})
    endif()
  endif()
  if(DEFINED ENV{JAVA_HOME})
    list(APPEND _jdk_candidates $ENV{JAVA_HOME})
  endif()
  file(GLOB _jdk_globbed LIST_DIRECTORIES true /usr/lib/jvm/java-17-openjdk-*)
  list(APPEND _jdk_candidates ${_jdk_globbed})
  foreach(_jdk IN LISTS _jdk_candidates)
    if(EXISTS ${_jdk}/include/jni.h AND EXISTS ${_jdk}/lib/server/libjvm.so)
      set(ORBLIX_JDK ${_jdk})
      break()
    endif()
  endforeach()
  set(ORBLIX_JDK ${ORBLIX_JDK} CACHE PATH "Folder of JDK 17 (include/jni.h, lib/server/libjvm.so)")
endif()

if(ORBLIX_JDK AND EXISTS ${ORBLIX_JDK}/include/jni.h AND EXISTS ${ORBLIX_JDK}/lib/server/libjvm.so)
  set(ORBLIX_JDK_FOUND TRUE)
  message(STATUS "JDK 17: ${ORBLIX_JDK}")
  # Jars are built with this JDK's tools, not with whichever java is first
  # on the path.
  if(EXISTS ${ORBLIX_JDK}/bin/javac)
    set(Java_JAVA_EXECUTABLE ${ORBLIX_JDK}/bin/java CACHE FILEPATH "")
    set(Java_JAVAC_EXECUTABLE ${ORBLIX_JDK}/bin/javac CACHE FILEPATH "")
    set(Java_JAR_EXECUTABLE ${ORBLIX_JDK}/bin/jar CACHE FILEPATH "")
    find_package(Java 17 REQUIRED COMPONENTS Development)
    include(UseJava)
  endif()
else()
  set(ORBLIX_JDK_FOUND FALSE)
  message(WARNING
    "\n*** No JDK 17 found (looked for include/jni.h and lib/server/libjvm.so).\n"
    "*** The game is built without its host bridge and the host tests are left out.\n"
    "*** Install openjdk-17-jdk-headless (tools/install-deps.sh does) or pass -DORBLIX_JDK=DIR.\n")
endif()
