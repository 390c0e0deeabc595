# The Debian package: `cpack -G DEB` in a release build gives sonvira_<version>_<arch>.deb,
# which installs below /usr with its library dependencies worked out by dpkg-shlibdeps.
# A build of placeholder decoders is packaged under a name of its own, and says what it
# carries in its description.
if(SONVIRA_PAYLOAD_IS_PLACEHOLDER)
  set(CPACK_PACKAGE_NAME sonvira-placeholder)
else()
  set(CPACK_PACKAGE_NAME sonvira)
endif()
set(CPACK_PACKAGE_VENDOR "Sonvira")
string(REGEX REPLACE "^www\\." "" site_domain "${SITE_HOST}")
set(SONVIRA_PACKAGE_MAINTAINER "Sonvira <support@${site_domain}>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${SONVIRA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repairs the RealMedia decoders of a media player under Wine")
set(CPACK_PACKAGE_DESCRIPTION
    "Sonvira keeps a Windows media player run under Wine able to play RealMedia files (RM and\n"
    "RMVB) by looking after its decoder folder: it tells whether the folder is there and\n"
    "complete, repairs it from the decoder files it carries, or empties it again, from one\n"
    "small window or from the command line (sonvira status, repair, restore).")
if(SONVIRA_PAYLOAD_IS_PLACEHOLDER)
  string(APPEND CPACK_PACKAGE_DESCRIPTION_SUMMARY " (placeholder decoders)")
  list(APPEND CPACK_PACKAGE_DESCRIPTION
       "\n.\nThis build carries placeholder decoder files, not real decoders: it can't make\n"
       "the player play anything. A repair installs the placeholders and keeps any other\n"
       "file it finds in their place. It is for testing: a distributor's build carries the\n"
       "real files.")
  # Both install /usr/bin/sonvira: one at a time.
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS sonvira)
  set(CPACK_DEBIAN_PACKAGE_PROVIDES sonvira)
endif()
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${SITE_HOST}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: the font the window's Chinese texts are drawn in and the opener of
# its links. Wine itself is only recommended: the commands work on any prefix folder.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
