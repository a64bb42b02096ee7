# The payment service's reply bodies, the SDK's return URL and the signed order string's parts, the
# stand-in SDK's reply and the server list: the reply readers, percent-decoding and base64 decoding.
find_package(OpenSSL REQUIRED)
add_executable(fuzz_pay_replies PayRepliesFuzz.cpp)
target_include_directories(fuzz_pay_replies PRIVATE ${REEF_ROOT}/engine ${REEF_ROOT}/Classes)
# Debian's rapidjson offsets its empty parse stack's null pointer (stack.h, Reserve): a known quirk of
# the library, not of ours, that the pointer-overflow check would stop every run on.
target_compile_options(fuzz_pay_replies PRIVATE -Wall -Wextra ${FUZZ_FLAGS} -fno-sanitize=pointer-overflow)
target_link_options(fuzz_pay_replies PRIVATE ${FUZZ_FLAGS})
# The readers come from fuzz_pay_reader, the string helpers (hex digits) and the log from the engine.
target_link_libraries(fuzz_pay_replies PRIVATE fuzz_pay_reader reef OpenSSL::Crypto)
