# The asset pack generator's own unit tests (Debian's python3 with Pillow).
add_test(NAME asset_pack_unit
         COMMAND /usr/bin/python3 -m unittest test_make_pack
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tools/assets/pack)
set_tests_properties(asset_pack_unit PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1" TIMEOUT 120)
