# The local world's payment service has its own unittest suite (Debian's python3 and the openssl tool,
# which makes the throwaway key pairs).
add_test(NAME world_pay_service
         COMMAND /usr/bin/python3 -m unittest -v test_pay_service
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tools/world)
set_tests_properties(world_pay_service PROPERTIES TIMEOUT 120 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
