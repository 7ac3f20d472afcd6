# The Debian package: `cpack -G DEB` in the release build folder makes
# tarvelo_<version>-<revision>_amd64.deb, its programs stripped. Depends comes from the programs'
# shared libraries, plus what the program needs at run time without linking it: Qt's platform
# plugins and the fonts whose metrics the stored window layout needs. Qt's Russian texts are
# recommended.
set(TARVELO_MAINTAINER "The Tarvelo developers <tarvelo@example.org>" CACHE STRING
    "The package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR "The Tarvelo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching load of a department's teachers")
set(CPACK_PACKAGE_DESCRIPTION "Tarvelo keeps the teaching load of a university department:
which teacher teaches which discipline in which year and semester, how many
hours the discipline carries, how many of them have been conducted and how
many remain. Started from the menu it keeps its database in the user's data
folder. Its windows are in Russian.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision, counted anew for each version; packaging/changelog.Debian's newest
# entry names the same.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARVELO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARVELO_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
