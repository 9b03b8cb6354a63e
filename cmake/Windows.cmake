# The Windows build: Qt and QCoro from the cross toolchain (scripts/windows-toolchain.sh),
# Win32 calls in place of the Linux-only libraries, tests run under Wine. Only the
# folders listed here build for Windows so far.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Widgets Concurrent Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)

qcoro_enable_coroutines()

if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/WineTests.cmake)
endif()

add_subdirectory(res)
add_subdirectory(platform)
add_subdirectory(config)
add_subdirectory(imap)
add_subdirectory(about)
add_subdirectory(engine)
add_subdirectory(options)
add_subdirectory(notify)
add_subdirectory(app)

if(KERBO_BUILD_TESTS)
  enable_testing()
  set(KERBO_TEST_FOLDERS support config imap about windows)
  add_subdirectory(tests)
endif()
