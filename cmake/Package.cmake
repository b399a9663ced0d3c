# The Debian package (cpack -G DEB, or scripts/package): everything that
# `cmake --install` puts in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keyward)
set(CPACK_PACKAGE_VENDOR "Zorvik Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zorvik Password Manager: passwords in an encrypted database")
# The long description; CPack puts the summary line before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Keeps passwords, web logins, contacts and other records in an encrypted
SQLite password database that several users can share, each with their
own rights. The package holds the core library (libkeyward.so) with its
dialogs and help pages, and the keyward program: the desktop program and
a command line for scripts, with backups, restore and a password
generator; and the browser part: the formtab native messaging host, its
host manifests for Chromium and Firefox, and the browser extension in
/usr/share/keyward.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zorvik Software <support@zorvik-software.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The run-time packages of the libraries scripts/install-deps.sh builds with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libsqlite3-0 (>= 3.37), libcrypto++8, libsodium23, liboath0, zlib1g, libminizip1, \
libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6dbus6 (>= 6.4), \
libqt6network6 (>= 6.4), qt6-qpa-plugins, libgumbo1, libpsl5, libcsv3, \
libx11-6, libxtst6, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "chromium | firefox-esr")
include(CPack)
