# The local world's own unit tests (Python standard library, run with Debian's interpreter).
add_test(NAME world_unit
         COMMAND /usr/bin/python3 -m unittest discover -s ${PROJECT_SOURCE_DIR}/tools/world/tests
                 -t ${PROJECT_SOURCE_DIR}/tools)
set_tests_properties(world_unit PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1" TIMEOUT 120)
