# The real client's road to a catch at the fish table and back, headless, against the local world
# with a table script, and again on one core beside a busy loop (the same frames). The bound is a
# hang guard wide enough for three runs on a machine with a few busy processes per core.
reef_client_run_test(fishclient_table test_table 1200)
