# The real client's wallet recharge, headless, the way scripts/play runs it (the world with its payment
# service and the run's keys); the taps need the asset pack's pictures.
if(TARGET fishclient AND TARGET asset_pack)
  add_test(NAME fishclient_recharge
           COMMAND /usr/bin/python3 -m unittest -v test_recharge
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_recharge PROPERTIES TIMEOUT 300
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;REEF_ASSET_PACK=${CMAKE_BINARY_DIR}/asset-pack;PYTHONDONTWRITEBYTECODE=1")
endif()
