# Server tests: a real orblix-server process per test, on SQLite and on a
# private PostgreSQL cluster the tests start themselves.
add_executable(server_tests ${srcs})
add_dependencies(server_tests orblix-server orblix-load)
target_link_libraries(server_tests PRIVATE orblix_test_support GTest::gtest_main orblix
                      orblix_server_sql)
gtest_discover_tests(server_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The hostile-client tests send compressed bodies.
find_package(ZLIB REQUIRED)
target_link_libraries(server_tests PRIVATE ZLIB::ZLIB)
# The static-route test runs the server's HTTP front in its own process, and
# the web page's files (server/StaticFiles.h) are tested in the process; the
# ranks in Redis: tests start their own redis-server and look into it.
target_link_libraries(server_tests PRIVATE orblix_server_core)
