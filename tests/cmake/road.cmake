# The road: one scripted run of the whole client through scripts/play against the local world,
# from start-up to quitting (tests/e2e/test_road.py). Its screenshots, logs and contact sheet stay
# in <build>/road for a person to look at. It needs the client, the asset pack and the asset tool.
if(TARGET fishclient AND TARGET asset_pack AND TARGET reef-assets)
  add_test(NAME road
           COMMAND /usr/bin/python3 -m unittest -v test_road
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(road PROPERTIES TIMEOUT 300 RESOURCE_LOCK road_build
                       ENVIRONMENT "REEF_PLAY_BUILD_DIR=${CMAKE_BINARY_DIR};REEF_ASSETS_TOOL=$<TARGET_FILE:reef-assets>;ROAD_OUTPUT=${CMAKE_BINARY_DIR}/road;PYTHONDONTWRITEBYTECODE=1;LP_NUM_THREADS=0")
endif()
