# The real client's road from the lobby to a table and back, headless, against the local world; the
# taps need the asset pack's pictures and the script logs in through the login screen's fields, so
# the test is there once the client, the pack and the login screen (its shared frame) all are.
if(TARGET fishclient AND TARGET asset_pack AND EXISTS ${PROJECT_SOURCE_DIR}/Classes/ui/BaseLoginLayer.h)
  add_test(NAME fishclient_lobby
           COMMAND /usr/bin/python3 -m unittest -v test_lobby
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(fishclient_lobby PROPERTIES TIMEOUT 300
                       ENVIRONMENT "FISHCLIENT=$<TARGET_FILE:fishclient>;REEF_ASSET_PACK=${CMAKE_BINARY_DIR}/asset-pack;PYTHONDONTWRITEBYTECODE=1")
endif()
