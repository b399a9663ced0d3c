# Built-in key material. Every program that reads the same password databases
# must be built with the same four values; a database written under one set is
# unreadable under another. Override at configure time with -D.
set(KW_CHECK_KEY "UtkJ0zXR6j42fS0GOOKvWdTrICMPDBhG" CACHE STRING
    "Plain text of every check string (32 ASCII characters)")
set(KW_DATA_KEY "X0LERYnENxvCrVhOrMlBkOonciGZBZKh" CACHE STRING
    "Key text for values not encrypted under a user key (32 ASCII characters)")
set(KW_CIPHER_IV "389028EE64B0695337A334968623C30B" CACHE STRING
    "Fixed initialisation vector of the value cipher (32 hex digits)")
set(KW_UNWRAP_FAILURE_MARKER "{1199F516-A671-482F-8FBE-D639C25AA888}" CACHE STRING
    "Key text returned when a wrapped key cannot be unwrapped (a braced GUID)")

foreach(var KW_CHECK_KEY KW_DATA_KEY)
  string(LENGTH "${${var}}" len)
  if(NOT len EQUAL 32 OR NOT "${${var}}" MATCHES "^[!#-~]+$")
    message(FATAL_ERROR "${var} must be 32 printable ASCII characters without quotes or spaces")
  endif()
endforeach()
if(NOT KW_CIPHER_IV MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "KW_CIPHER_IV must be hex digits")
endif()
string(LENGTH "${KW_CIPHER_IV}" len)
if(NOT len EQUAL 32)
  message(FATAL_ERROR "KW_CIPHER_IV must be 32 hex digits")
endif()
set(hex "[0-9A-Fa-f]")
string(REPEAT "${hex}" 4 hex4)
if(NOT KW_UNWRAP_FAILURE_MARKER MATCHES "^{${hex4}${hex4}-${hex4}-${hex4}-${hex4}-${hex4}${hex4}${hex4}}$")
  message(FATAL_ERROR "KW_UNWRAP_FAILURE_MARKER must be a GUID in braces")
endif()

# The IV as a C initialiser: 0x38, 0x90, ...
string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, " KW_CIPHER_IV_BYTES "${KW_CIPHER_IV}")
configure_file(${CMAKE_SOURCE_DIR}/core/crypto/builtin_keys.h.in
               ${CMAKE_BINARY_DIR}/generated/keyward/builtin_keys.h @ONLY)
