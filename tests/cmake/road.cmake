# The road: scripted runs of the whole client through scripts/play against the local world, from
# start-up to quitting, once as it should go and once with the world's faults switched on
# (tests/e2e/test_road.py). Their screenshots, logs and contact sheets stay in <build>/road for a
# person to look at. They need the client, the asset pack and the asset tool; they run one at a
# time, since each lets scripts/play check that the build is up to date.
if(TARGET fishclient AND TARGET asset_pack AND TARGET reef-assets)
  foreach(pair road:Road road_faults:RoadWithFaults)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 name)
    list(GET pair 1 run)
    add_test(NAME ${name}
             COMMAND /usr/bin/python3 -m unittest -v test_road.${run}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK road_build
                         ENVIRONMENT "REEF_PLAY_BUILD_DIR=${CMAKE_BINARY_DIR};REEF_ASSETS_TOOL=$<TARGET_FILE:reef-assets>;ROAD_OUTPUT=${CMAKE_BINARY_DIR}/road;PYTHONDONTWRITEBYTECODE=1;LP_NUM_THREADS=0")
  endforeach()
endif()
# The contact sheet tool on its own (Debian's python3 with Pillow): run as the command the README
# names, and its captions.
add_test(NAME contact_sheet
         COMMAND /usr/bin/python3 -m unittest -v test_contact_sheet
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
set_tests_properties(contact_sheet PROPERTIES TIMEOUT 60 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
# scripts/play as a player types it, with numbers the client refuses (tests/e2e/test_play_options.py);
# it lets scripts/play check the build as the road does.
if(TARGET fishclient)
  add_test(NAME play_options
           COMMAND /usr/bin/python3 -m unittest -v test_play_options
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(play_options PROPERTIES TIMEOUT 180 RESOURCE_LOCK road_build
                       ENVIRONMENT "REEF_PLAY_BUILD_DIR=${CMAKE_BINARY_DIR};PYTHONDONTWRITEBYTECODE=1")
endif()
