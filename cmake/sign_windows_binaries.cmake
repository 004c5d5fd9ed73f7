# Run by the install step (cmake --install, and so cpack): signs the installed
# Windows binaries with Authenticode (osslsigncode, SHA-256) when the
# environment names a certificate and its key, as a company that ships zem with
# its driver signs what it ships:
#   ZEM_SIGNING_CERTIFICATE    the certificate with its chain: PEM, DER or PKCS#7 (.spc)
#   ZEM_SIGNING_KEY            its private key, PEM or DER
#   ZEM_SIGNING_PASSWORD_FILE  the key's passphrase, the file's first line, if it has one
#                              (read by osslsigncode itself, never on a command line)
#   ZEM_SIGNING_TIMESTAMP_URL  an RFC 3161 time-stamping service, if the signature
#                              is to outlive the certificate
# Without the first two the binaries are installed as built, unsigned, and the
# install says so. A signing that fails stops the install.
#   ZEM_SIGN_FILES: the files, below the installation's prefix.
set(_zem_certificate "$ENV{ZEM_SIGNING_CERTIFICATE}")
set(_zem_key "$ENV{ZEM_SIGNING_KEY}")
if(_zem_certificate STREQUAL "" AND _zem_key STREQUAL "")
  message(STATUS "Not signed (ZEM_SIGNING_CERTIFICATE and ZEM_SIGNING_KEY are not set): ${ZEM_SIGN_FILES}")
  return()
endif()
foreach(_zem_variable ZEM_SIGNING_CERTIFICATE ZEM_SIGNING_KEY)
  if("$ENV{${_zem_variable}}" STREQUAL "" OR NOT EXISTS "$ENV{${_zem_variable}}")
    message(FATAL_ERROR "Signing: ${_zem_variable} names no file ('$ENV{${_zem_variable}}'); "
                        "set both ZEM_SIGNING_CERTIFICATE and ZEM_SIGNING_KEY, or neither.")
  endif()
endforeach()
find_program(_zem_osslsigncode osslsigncode)
if(NOT _zem_osslsigncode)
  message(FATAL_ERROR "Signing: osslsigncode is not installed (Debian: osslsigncode).")
endif()

set(_zem_options -certs "${_zem_certificate}" -key "${_zem_key}" -h sha256 -n zem)
if(NOT "$ENV{ZEM_SIGNING_PASSWORD_FILE}" STREQUAL "")
  list(APPEND _zem_options -readpass "$ENV{ZEM_SIGNING_PASSWORD_FILE}")
endif()
if(NOT "$ENV{ZEM_SIGNING_TIMESTAMP_URL}" STREQUAL "")
  list(APPEND _zem_options -ts "$ENV{ZEM_SIGNING_TIMESTAMP_URL}")
endif()

foreach(_zem_file ${ZEM_SIGN_FILES})
  set(_zem_path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${_zem_file}")
  file(REMOVE "${_zem_path}.signed")
  execute_process(COMMAND ${_zem_osslsigncode} sign ${_zem_options} -in "${_zem_path}" -out "${_zem_path}.signed"
                  OUTPUT_VARIABLE _zem_output ERROR_VARIABLE _zem_output RESULT_VARIABLE _zem_failed)
  if(_zem_failed)
    file(REMOVE "${_zem_path}.signed")
    message(FATAL_ERROR "Signing ${_zem_file} failed:\n${_zem_output}")
  endif()
  file(RENAME "${_zem_path}.signed" "${_zem_path}")
  message(STATUS "Signed: ${_zem_file}")
endforeach()
