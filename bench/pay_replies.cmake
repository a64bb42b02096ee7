# The payment readers live in the game library.
target_link_libraries(${REEF_BENCH_TARGET} PRIVATE fishgame)
