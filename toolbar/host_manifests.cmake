# Run at install time (install(SCRIPT)): the system-wide native messaging
# host manifests, one per browser, naming the installed formtab: what
# `formtab --register` writes for one user (toolbar/registration.cpp), for
# every user. Debian's Chromium reads /etc/chromium/native-messaging-hosts,
# Firefox <prefix>/lib/mozilla/native-messaging-hosts. Given
# KW_FORMTAB_DIR (relative to the prefix), KW_EXTENSION_ID and
# KW_GECKO_EXTENSION_ID.
set(formtab "${CMAKE_INSTALL_PREFIX}/${KW_FORMTAB_DIR}/formtab")
set(common "    \"description\": \"Zorvik Password Manager\",
    \"name\": \"org.keyward.formtab\",
    \"path\": \"${formtab}\",
    \"type\": \"stdio\"
}
")
function(write_manifest folder allowed)
  message(STATUS "Installing: ${folder}/org.keyward.formtab.json")
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${folder}/org.keyward.formtab.json" "{\n${allowed},\n${common}")
  file(CHMOD "${folder}/org.keyward.formtab.json" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

write_manifest("$ENV{DESTDIR}/etc/chromium/native-messaging-hosts"
               "    \"allowed_origins\": [\n        \"chrome-extension://${KW_EXTENSION_ID}/\"\n    ]")
write_manifest("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/mozilla/native-messaging-hosts"
               "    \"allowed_extensions\": [\n        \"${KW_GECKO_EXTENSION_ID}\"\n    ]")
