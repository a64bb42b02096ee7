# The real client, headless, against the local world (Debian's python3 with Pillow checks the pixels),
# with the asset pack the build made when there is one.
if(TARGET fishclient)
  set(fishclient_env "FISHCLIENT=$<TARGET_FILE:fishclient>" "PYTHONDONTWRITEBYTECODE=1"
                     "UBSAN_OPTIONS=print_stacktrace=1")
  if(REEF_ASSET_PACK_DIR)
    list(APPEND fishclient_env "FISHCLIENT_PACK=${REEF_ASSET_PACK_DIR}")
  endif()
  add_test(NAME fishclient_startup
           COMMAND /usr/bin/python3 -m unittest -v test_startup
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_startup PROPERTIES TIMEOUT 300 ENVIRONMENT "${fishclient_env}")
endif()
