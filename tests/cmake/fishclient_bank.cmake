# The real client's bank dialogs and lobby panels, headless, against the local world.
reef_client_run_test(fishclient_bank test_bank 300)
