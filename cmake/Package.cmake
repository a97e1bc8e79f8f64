# The Debian package: `cpack -G DEB` in the build folder gives tambrel_<version>_<arch>.deb of what
# the install rules put below /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME tambrel)
set(CPACK_PACKAGE_VENDOR "Tambrel Studio")
set(CPACK_PACKAGE_CONTACT "Tambrel Studio <support@tambrel.local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rhythm game: hop across a 3D course on the beat of a song")
set(CPACK_PACKAGE_DESCRIPTION
    "The piece runs forward in step with a song over long tiles laid left and right
along a 3D course; a tap hops to the other side on the beat, a held finger rides
the hold tiles. With six demo songs, an adventure map, the operator's command
line tambrel-tool and the local services tambrel-services.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text is drawn with fonts found through fontconfig; DejaVu is the last resort, Noto covers the
# scripts of every language the game speaks.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk")
include(CPack)
