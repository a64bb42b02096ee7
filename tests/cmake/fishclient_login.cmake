# The real client's login and registration, headless, against the local world; the taps need the
# asset pack's pictures, so the test is there once the client and the pack both are.
if(TARGET fishclient AND TARGET asset_pack)
  add_test(NAME fishclient_login
           COMMAND /usr/bin/python3 -m unittest -v test_login
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_login PROPERTIES TIMEOUT 300 RESOURCE_LOCK pack_http_port
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;REEF_ASSET_PACK=${CMAKE_BINARY_DIR}/asset-pack;PYTHONDONTWRITEBYTECODE=1")
endif()
