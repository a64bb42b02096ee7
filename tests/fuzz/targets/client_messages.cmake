# The client's message handling: the plaza object, the kernel and the conversations, with the
# scheduler that runs their delayed steps.
file(GLOB client_handle_sources CONFIGURE_DEPENDS ${REEF_ROOT}/Classes/handle/*.cpp)
# The screen pieces that live beside the conversations draw through the scene graph; the target
# stops at the conversations, so it leaves them out.
list(FILTER client_handle_sources EXCLUDE REGEX "/(BaseLayer|DigtalFont|PopupLayer)\\.cpp$")
add_executable(fuzz_client_messages
  ClientMessagesFuzz.cpp
  ${client_handle_sources}
  ${REEF_ROOT}/engine/base/AutoreleasePool.cpp
  ${REEF_ROOT}/engine/base/Log.cpp
  ${REEF_ROOT}/engine/base/Ref.cpp
  ${REEF_ROOT}/engine/base/RefCArray.cpp
  ${REEF_ROOT}/engine/base/Scheduler.cpp
  ${REEF_ROOT}/engine/base/ScriptSupport.cpp)
target_include_directories(fuzz_client_messages PRIVATE ${REEF_ROOT}/engine ${REEF_ROOT}/Classes)
target_compile_options(fuzz_client_messages PRIVATE -Wall -Wextra ${FUZZ_FLAGS})
target_link_options(fuzz_client_messages PRIVATE ${FUZZ_FLAGS})
find_package(Threads REQUIRED)
target_link_libraries(fuzz_client_messages PRIVATE Threads::Threads)
