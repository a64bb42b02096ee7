# The local world's HTTP host has its own unittest suite (Debian's python3: standard library only).
add_test(NAME world_http_host
         COMMAND /usr/bin/python3 -m unittest -v test_http_host
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tools/world)
set_tests_properties(world_http_host PROPERTIES TIMEOUT 120 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
