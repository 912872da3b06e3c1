# Writes the service unit with the installed server's own path (the prefix
# is known only when installing: `cmake --install --prefix P` or a package).
set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system/orblix-server.service")
set(ORBLIX_SERVER_PROGRAM "${CMAKE_INSTALL_PREFIX}/bin/orblix-server")
message(STATUS "Installing: ${unit}")
configure_file("${ORBLIX_UNIT_TEMPLATE}" "${unit}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
