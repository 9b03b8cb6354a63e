# The Debian package, built by CPack from the installed tree (scripts/package.sh).
# kerbo.example.org stands in for the project's homepage until it has one.
include(GNUInstallDirs)

set(debian_dir ${PROJECT_SOURCE_DIR}/data/debian)
# The changelog dates the build; SOURCE_DATE_EPOCH makes that reproducible.
string(TIMESTAMP KERBO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${debian_dir}/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${KERBO_GZIP} -9nfk ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(kerbo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${debian_dir}/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kerbo)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <kerbo@kerbo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IMAP mail notifier for the system tray")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kerbo.example.org/)
set(CPACK_PACKAGE_DESCRIPTION
  "Kerbo watches up to 32 IMAP mailboxes and announces new mail with a beep,
a window flash, a sound, the mail client, or a small message window.
Passwords are stored encrypted, connections use TLS and certificates are
verified. A demo on a private Dovecot server shows Kerbo at work.")
# The libraries the program and its plugins link come from dpkg-shlibdeps; this one QtKeychain
# loads at run time: libsecret reaches the Secret Service for the password key.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0")
# xdg-utils opens the manual and asks for the desktop's web browser; Kerbo runs on Wayland with
# Qt's Wayland plugin (on X11 without it) and speaks Qt's own texts in other languages with its
# translations; the demo runs Dovecot.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dovecot-imapd, openssl")
include(CPack)
