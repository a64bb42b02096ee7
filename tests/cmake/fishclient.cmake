# The real client, headless, against the local world (Debian's python3 with Pillow checks the pixels).
if(TARGET fishclient)
  add_test(NAME fishclient_startup
           COMMAND /usr/bin/python3 -m unittest -v test_startup
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_startup PROPERTIES TIMEOUT 300
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;PYTHONDONTWRITEBYTECODE=1;UBSAN_OPTIONS=print_stacktrace=1")
endif()
