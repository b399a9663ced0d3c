# The system-wide host manifests the package installs
# (toolbar/host_manifests.cmake) are, byte for byte, those that
# `formtab --register` writes for one user, when both name the same program.
# Given FORMTAB (the built program), WORK (a scratch folder),
# KW_EXTENSION_ID and KW_GECKO_EXTENSION_ID.
file(REMOVE_RECURSE "${WORK}")

# Installed as if formtab lived where it was built: prefix/bin/formtab.
get_filename_component(bin "${FORMTAB}" DIRECTORY)
get_filename_component(CMAKE_INSTALL_PREFIX "${bin}" DIRECTORY)
get_filename_component(KW_FORMTAB_DIR "${bin}" NAME)
set(ENV{DESTDIR} "${WORK}/root")
include("${CMAKE_CURRENT_LIST_DIR}/../../toolbar/host_manifests.cmake")

# Registered for a home of its own (settings too: register writes one).
foreach(where "--browser;firefox" "--user-data-dir;${WORK}/profile")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_CONFIG_HOME=${WORK}/home/.config
                          QT_QPA_PLATFORM=offscreen ${FORMTAB} --register ${where}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "formtab --register ${where}: ${status}")
  endif()
endforeach()

foreach(pair "/etc/chromium/native-messaging-hosts|${WORK}/profile/NativeMessagingHosts"
             "${CMAKE_INSTALL_PREFIX}/lib/mozilla/native-messaging-hosts|${WORK}/home/.mozilla/native-messaging-hosts")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 system)
  list(GET pair 1 user)
  file(READ "${WORK}/root${system}/org.keyward.formtab.json" installed)
  file(READ "${user}/org.keyward.formtab.json" registered)
  if(NOT installed STREQUAL registered)
    message(FATAL_ERROR "${system} differs from what formtab --register writes:\n${installed}\n---\n${registered}")
  endif()
  message(STATUS "${system}: as formtab --register writes it")
endforeach()
file(REMOVE_RECURSE "${WORK}")
