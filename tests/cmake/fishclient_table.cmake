# The real client's road to a catch at the fish table and back, headless, against the local world
# with a table script; the taps need the asset pack's pictures.
if(TARGET fishclient AND TARGET asset_pack)
  add_test(NAME fishclient_table
           COMMAND /usr/bin/python3 -m unittest -v test_table
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_table PROPERTIES TIMEOUT 420
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;REEF_ASSET_PACK=${CMAKE_BINARY_DIR}/asset-pack;PYTHONDONTWRITEBYTECODE=1")
endif()
