# The local world's fish table has its own unittest suite (Debian's python3: standard library only).
add_test(NAME world_fish_table
         COMMAND /usr/bin/python3 -m unittest -v world.test_fish_table
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tools)
set_tests_properties(world_fish_table PROPERTIES TIMEOUT 120 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
