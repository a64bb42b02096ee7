# One parser for outside JSON: every text is parsed by JsonReader, which caps the nesting and parses
# without recursion. No other code calls the JSON library's parse (a document's Parse, ParseInsitu
# or ParseStream, or a reader of its own); tests/cmake/json_parse_calls lists any that does.
add_test(NAME json_parse_in_json_reader_only
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/json_parse_calls engine Classes app
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
