# The text scrubber as a library of its own, so that its tests and fuzz target need none of the
# app's other dependencies. Included from this folder's CMakeLists.txt.
add_library(quorvant_scrub STATIC ${CMAKE_CURRENT_LIST_DIR}/scrub.cpp)
target_include_directories(quorvant_scrub PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quorvant_scrub PUBLIC quorvant_unicode nlohmann_json::nlohmann_json)
