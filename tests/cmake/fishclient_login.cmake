# The real client's login and registration, headless, against the local world; the taps need the
# asset pack's pictures, so the test is there once the build makes the pack.
if(TARGET fishclient AND REEF_ASSET_PACK_DIR)
  add_test(NAME fishclient_login
           COMMAND /usr/bin/python3 -m unittest -v test_login
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_login PROPERTIES TIMEOUT 300
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;FISHCLIENT_PACK=${REEF_ASSET_PACK_DIR};PYTHONDONTWRITEBYTECODE=1;UBSAN_OPTIONS=print_stacktrace=1")
endif()
