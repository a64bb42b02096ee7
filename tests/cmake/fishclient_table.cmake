# The real client's road to a catch at the fish table and back, headless, against the local world
# with a table script.
reef_client_run_test(fishclient_table test_table 420)
