# Installing Corvane like a Linux program, and its Debian package.
#
#   cmake --install build [--prefix DIR]   the programs, data, docs and system files
#   make package                           build/corvane_VERSION_ARCH.deb (CPack, from build/)
#
# Layout (GNUInstallDirs; the package installs under /usr):
#   bin/                      corvane corvane-ctl flowmark flowmark-collector
#   share/corvane/examples/device/   the sample provider bundle (corvane-ctl device init's default)
#   share/corvane/translations/      the dialer's translations (translations/CMakeLists.txt)
#   share/applications/, share/icons/hicolor/scalable/apps/   desktop entry and icon
#   share/man/man1/           the manual pages, made from docs/man/*.md by pandoc
#   share/bash-completion/completions/corvane-ctl
#   share/doc/corvane/        the operator's README (packaging/doc/), user documentation,
#                             copyright, changelog
#   etc/default/flowmark-collector, lib/systemd/system/flowmark-collector.service
#     (/etc and /lib/systemd/system under the prefix /usr; made at install time,
#     since the unit names the installed program)
#
# The peers files that `corvane-ctl linux install` writes belong to the machine,
# not to the package; a template of them goes to share/corvane/ppp/ (install it
# here, beside the sample bundle, once that verb exists).

include(GNUInstallDirs)

set(CORVANE_PACKAGE_MAINTAINER "Corvane developers <corvane@example.org>"
    CACHE STRING "The Debian package's Maintainer field")

set(CORVANE_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/corvane)
set(CORVANE_BUNDLE_SUBDIR ${CORVANE_DATA_SUBDIR}/examples/device)
set(CORVANE_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/corvane)

# corvane-ctl finds the installed bundle from its own folder, so a tree unpacked
# anywhere (dpkg -x, DESTDIR) provisions from its own copy.
file(RELATIVE_PATH corvane_bundle_from_bin /${CMAKE_INSTALL_BINDIR} /${CORVANE_BUNDLE_SUBDIR})
target_compile_definitions(ctl PRIVATE CORVANE_INSTALLED_BUNDLE="${corvane_bundle_from_bin}")

# --- programs -----------------------------------------------------------------
# flowmark sits beside corvane-ctl: `device init` links the device's
# "\Program Files\Nomra\Flowmark.exe" to the flowmark beside itself, in the build
# tree and installed alike.
foreach(program corvane corvane-ctl corvane-connect flowmark flowmark-collector)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# --- data and documentation ---------------------------------------------------
install(DIRECTORY examples/device/ DESTINATION ${CORVANE_BUNDLE_SUBDIR}
        PATTERN generate.py EXCLUDE)  # the tables' generator; its output is the bundle
install(FILES packaging/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/corvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/corvane-ctl.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME corvane-ctl)
# The operator's README (the repository's own is the developers'), and every
# document it, the manual pages and the sample bundle's README point to.
install(FILES packaging/doc/README.md docs/AGENT.md docs/COLLECTOR.md docs/EMULATOR.md docs/LINUX-DIALING.md
              packaging/copyright
        DESTINATION ${CORVANE_DOC_SUBDIR})

# Debian keeps a package's change log compressed, without a timestamp in it.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nf -k ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog)

# --- manual pages -------------------------------------------------------------
# Written once in docs/man/NAME.SECTION.md; pandoc makes the roff page,
# build/man/NAME.SECTION, which the help test and `man -l` read, and the
# installed NAME.SECTION.gz.
find_program(PANDOC_PROGRAM pandoc REQUIRED)
file(GLOB corvane_man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.md)
set(corvane_man_outputs)
foreach(source ${corvane_man_sources})
  get_filename_component(page ${source} NAME_WLE)           # corvane-ctl.1
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${page})
  set(roff ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(OUTPUT ${roff} ${roff}.gz
                     COMMAND ${PANDOC_PROGRAM} --standalone --from markdown-smart --to man
                             --metadata "footer=corvane ${PROJECT_VERSION}" --metadata "header=Corvane manual"
                             --output ${roff} ${source}
                     COMMAND ${GZIP_PROGRAM} -9nf -k ${roff}
                     DEPENDS ${source}
                     COMMENT "Manual page ${page}")
  list(APPEND corvane_man_outputs ${roff} ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(corvane_docs ALL DEPENDS ${corvane_man_outputs} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CORVANE_DOC_SUBDIR})

# --- system files: the collector's service ------------------------------------
# Made at install time from the prefix then in force: CPack installs with the
# prefix /usr into a staging DESTDIR, `cmake --install --prefix DIR` elsewhere.
pkg_get_variable(corvane_systemd_unitdir systemd systemdsystemunitdir)
if(NOT corvane_systemd_unitdir)
  set(corvane_systemd_unitdir /lib/systemd/system)
endif()
configure_file(packaging/InstallSystemFiles.cmake.in ${CMAKE_BINARY_DIR}/packaging/InstallSystemFiles.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/packaging/InstallSystemFiles.cmake)

# --- the Debian package -------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dial-up roaming client with a connection quality agent")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
     "Corvane finds a provider's local access points by country, state and city"
     "or by area code, composes the number to dial from the user's location,"
     "dials it over a modem and pppd, logs the user in and watches the line."
     "."
     "The package holds the dialer (corvane), its provisioning and automation"
     "tool (corvane-ctl), the quality agent the dialer's event actions start"
     "(flowmark), and the provider's service that receives the agent's reports"
     "(flowmark-collector, with a systemd unit that is not enabled by default).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvane.example.org/")
# Depends from the shared libraries the programs link (dpkg-shlibdeps), and
# what the dialer needs in another language: the toolkit's own translations
# of its buttons and menus, a font with the Japanese characters, and the
# distribution's database of mobile operators.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk, mobile-broadband-provider-info")
# libqt6svg6: the window and tray icons (the theme's and the shipped one).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ppp, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS pptp-linux)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Staged with DESTDIR under the prefix /usr, so that the install-time system
# files land in /etc and /lib as on the installed machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/default/flowmark-collector\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

# --- tests ----------------------------------------------------------------------
# Each manual page against its program's --help: runs in every build.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME packaging.manual_pages_follow_help
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/tests/manpage_help_test.py)
  set_tests_properties(packaging.manual_pages_follow_help PROPERTIES
                       ENVIRONMENT "CORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 120)
  # Each manual page as man renders it against its source, section by section.
  add_test(NAME packaging.manual_pages_read_as_written
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/tests/manpage_render_test.py)
  set_tests_properties(packaging.manual_pages_read_as_written PROPERTIES
                       ENVIRONMENT "CORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 120)
  # The bash completion of the source tree against the built corvane-ctl.
  add_test(NAME packaging.completion_follows_each_verb
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/tests/completion_test.py)
  set_tests_properties(packaging.completion_follows_each_verb PROPERTIES
                       ENVIRONMENT "CORVANE_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 120)
endif()

# The package tests: a fixture packs the existing tree (no second build), the
# tests unpack it into scratch roots and run what is installed there.
if(NOT CORVANE_SANITIZE AND NOT CORVANE_TOOLKIT_FREE_ONLY AND Python3_Interpreter_FOUND)
  set(corvane_deb_dir ${CMAKE_BINARY_DIR}/packaging/deb)
  add_test(NAME packaging.build_package
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DOUT=${corvane_deb_dir} -P ${PROJECT_SOURCE_DIR}/packaging/tests/BuildPackage.cmake)
  set_tests_properties(packaging.build_package PROPERTIES FIXTURES_SETUP corvane_deb TIMEOUT 600)
  foreach(case package_contents lintian_finds_no_error installed_programs_run installed_manual_pages
               installed_documents_point_to_installed_files
               completion_in_bash desktop_entry systemd_unit_verifies)
    add_test(NAME packaging.${case}
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/tests/package_test.py
                     PackageTest.test_${case})
    set_tests_properties(packaging.${case} PROPERTIES FIXTURES_REQUIRED corvane_deb TIMEOUT 300
                         ENVIRONMENT "CORVANE_BUILD_DIR=${CMAKE_BINARY_DIR};CORVANE_DEB_DIR=${corvane_deb_dir}")
  endforeach()
  add_test(NAME packaging.installed_corvane_in_xvfb
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/tests/xvfb_shot_test.py)
  set_tests_properties(packaging.installed_corvane_in_xvfb PROPERTIES FIXTURES_REQUIRED corvane_deb TIMEOUT 300
                       ENVIRONMENT "CORVANE_BUILD_DIR=${CMAKE_BINARY_DIR};CORVANE_DEB_DIR=${corvane_deb_dir}")
endif()
