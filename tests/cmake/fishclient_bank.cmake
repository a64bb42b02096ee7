# The real client's bank dialogs and lobby panels, headless, against the local world; like the road to
# a table, it needs the client, the asset pack's pictures and the login screen.
if(TARGET fishclient AND TARGET asset_pack AND EXISTS ${PROJECT_SOURCE_DIR}/Classes/ui/BaseLoginLayer.h)
  add_test(NAME fishclient_bank
           COMMAND /usr/bin/python3 -m unittest -v test_bank
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_bank PROPERTIES TIMEOUT 300
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;REEF_ASSET_PACK=${CMAKE_BINARY_DIR}/asset-pack;PYTHONDONTWRITEBYTECODE=1")
endif()
