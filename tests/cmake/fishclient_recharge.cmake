# The real client's wallet recharge, headless, the way scripts/play runs it (the world with its payment
# service and the run's keys), and a payment left unfinished before a new order.
reef_client_run_test(fishclient_recharge test_recharge 480)
