# The payment service's reply bodies, the SDK's return URL and the signed order string's parts:
# the reply reader, percent-decoding and base64 decoding.
find_package(OpenSSL REQUIRED)
add_executable(fuzz_pay_replies
  PayRepliesFuzz.cpp
  ${REEF_ROOT}/Classes/ui/PayReplyReader.cpp
  ${REEF_ROOT}/Classes/ui/PercentEncoding.cpp
  ${REEF_ROOT}/Classes/ui/RsaSha1.cpp
  ${REEF_ROOT}/Classes/handle/SecureZero.cpp)
target_include_directories(fuzz_pay_replies PRIVATE ${REEF_ROOT}/engine ${REEF_ROOT}/Classes)
# Debian's rapidjson offsets its empty parse stack's null pointer (stack.h, Reserve): a known quirk of
# the library, not of ours, that the pointer-overflow check would stop every run on.
target_compile_options(fuzz_pay_replies PRIVATE -Wall -Wextra ${FUZZ_FLAGS} -fno-sanitize=pointer-overflow)
target_link_options(fuzz_pay_replies PRIVATE ${FUZZ_FLAGS})
# The string helpers (hex digits) and the log come from the engine library of engine_readers.cmake.
target_link_libraries(fuzz_pay_replies PRIVATE reef OpenSSL::Crypto)
