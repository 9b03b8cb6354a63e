# The Windows build: Qt and QCoro from the cross toolchain (scripts/windows-toolchain.sh),
# Win32 calls in place of the Linux-only libraries, tests run under Wine, and the release
# zip and installer.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network Widgets Concurrent Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)

qcoro_enable_coroutines()
# kerbo.exe's icon, version and manifest (app/windows/kerbo.rc.in).
enable_language(RC)

if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/WineTests.cmake)
endif()

add_subdirectory(res)
add_subdirectory(platform)
add_subdirectory(config)
add_subdirectory(imap)
add_subdirectory(oauth)
add_subdirectory(about)
add_subdirectory(engine)
add_subdirectory(options)
add_subdirectory(notify)
add_subdirectory(app)

# The release zip: the program with everything it needs (scripts/windows-zip.sh).
set(KERBO_ZIP ${CMAKE_BINARY_DIR}/kerbo-${PROJECT_VERSION}-win64.zip)
add_custom_command(OUTPUT ${KERBO_ZIP}
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows-zip.sh $<TARGET_FILE:kerbo>
    ${QT6_INSTALL_PREFIX} ${KERBO_ZIP} ${CMAKE_BINARY_DIR}/res/translations
  DEPENDS kerbo kerbo_res_lrelease kerbo_qt_translations ${PROJECT_SOURCE_DIR}/scripts/windows-zip.sh
  COMMENT "Packing ${KERBO_ZIP}")
add_custom_target(kerbo_zip ALL DEPENDS ${KERBO_ZIP})

# The installer, made with NSIS from the folder the zip holds (scripts/windows-installer.nsi),
# with the list of what it installs written from that folder.
find_program(KERBO_MAKENSIS makensis REQUIRED)
set(KERBO_SETUP ${CMAKE_BINARY_DIR}/kerbo-${PROJECT_VERSION}-setup.exe)
set(KERBO_STAGE ${CMAKE_BINARY_DIR}/kerbo-${PROJECT_VERSION}-win64)
set(installer_files ${CMAKE_BINARY_DIR}/installer-files.nsh)
add_custom_command(OUTPUT ${KERBO_SETUP}
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows-installer-files.sh ${KERBO_STAGE}
    ${installer_files}
  COMMAND ${KERBO_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DFILES=${installer_files}
    -DICON=${KERBO_ICON_FILE} -DOUTFILE=${KERBO_SETUP}
    ${PROJECT_SOURCE_DIR}/scripts/windows-installer.nsi
  DEPENDS ${KERBO_ZIP} ${KERBO_ICON_FILE} ${PROJECT_SOURCE_DIR}/scripts/windows-installer.nsi
    ${PROJECT_SOURCE_DIR}/scripts/windows-installer-files.sh
  COMMENT "Making ${KERBO_SETUP}")
add_custom_target(kerbo_setup ALL DEPENDS ${KERBO_SETUP})

if(KERBO_BUILD_TESTS)
  enable_testing()
  set(KERBO_TEST_FOLDERS support config imap about ui windows)
  add_subdirectory(tests)
endif()
