# install.cmake -- what `cmake --install` puts where, and the .deb that `cpack -G DEB` makes of it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ISLAND_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/island)

install(TARGETS island RUNTIME DESTINATION ${ISLAND_GAMES_DIR})

file(GLOB island_data CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/*.bmp ${CMAKE_SOURCE_DIR}/data/*.dat ${CMAKE_SOURCE_DIR}/data/*.mp3)
install(FILES ${island_data} DESTINATION ${ISLAND_DATA_INSTALL_DIR})

# Manual pages and changelogs go compressed; -n keeps the time out so the
# package comes out the same from the same sources.
function(island_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(man_gz ${CMAKE_BINARY_DIR}/island.6.gz)
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
island_gzip(${CMAKE_SOURCE_DIR}/docs/island.6 ${man_gz})
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND sh ${CMAKE_SOURCE_DIR}/packaging/debian_changelog.sh ${CMAKE_SOURCE_DIR}/CHANGELOG.md > changelog
  COMMAND gzip -9 -n -f changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/packaging/debian_changelog.sh
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
add_custom_target(island_docs ALL DEPENDS ${man_gz} ${changelog_gz})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${changelog_gz} DESTINATION ${ISLAND_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${ISLAND_DOC_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/island.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.example.island.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/island-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME island.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME island)
set(CPACK_PACKAGE_VENDOR "island developers")
set(CPACK_PACKAGE_CONTACT "island developers <island@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running audiovisual show of a small island")
set(CPACK_PACKAGE_DESCRIPTION
"A small island of height-lifted cells seen from above, drawn at 320 x 240
in 16-bit colour. Islanders, surfies and suits wander about, dance by
campfires and sleep under beach umbrellas; two office blocks rise at fixed
moments while the camera cuts between views and its own music plays. After
six minutes and five pages of credits the show ends by itself.")
# Files where the program looks for them: the prefix it was built for.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# Plain strip leaves the compiler's notes in; dh_strip's way removes them too.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/strip_notes.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
