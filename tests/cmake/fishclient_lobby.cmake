# The real client's road from the lobby to a table and back, headless, against the local world.
reef_client_run_test(fishclient_lobby test_lobby 300)
