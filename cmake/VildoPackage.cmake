# The Debian package a shop installs from a file (scripts/package.sh). Its dependencies are worked out by
# dpkg-shlibdeps from the libraries the program links, plus what Qt loads at run time.
include(GNUInstallDirs)

add_executable(vildo-app-icon ${PROJECT_SOURCE_DIR}/tools/app_icon/main.cpp)
target_link_libraries(vildo-app-icon PRIVATE vildo_ui)
set(VILDO_ICON_PNG ${CMAKE_BINARY_DIR}/packaging/vildo.png)
add_custom_command(OUTPUT ${VILDO_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vildo-app-icon> ${VILDO_ICON_PNG} 256
    DEPENDS vildo-app-icon
    COMMENT "Drawing the program's icon")
add_custom_target(vildo_package_files ALL DEPENDS ${VILDO_ICON_PNG})

install(TARGETS vildo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vildo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VILDO_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vildo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brenvik")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Вилдо — учёт товаров, продаж и кассы небольшого магазина")
set(CPACK_PACKAGE_DESCRIPTION "Товары и склад, касса и продажи, поставщики и покупатели, сотрудники и налоги \
небольшого магазина; данные хранятся в одном файле в папке пользователя.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(VILDO_PACKAGE_MAINTAINER "Brenvik <packages@brenvik.invalid>" CACHE STRING "Maintainer of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VILDO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so the linker does not name them: the window system plug-ins and Qt's own
# Russian texts for the print dialog.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
