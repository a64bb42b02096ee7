# The client's message handling: the plaza object, the kernel and the conversations, with the
# scheduler that runs their delayed steps.
reef_fuzz_target(fuzz_client_messages ClientMessagesFuzz.cpp fuzz_client_handle)
