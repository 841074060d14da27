# Writes a C++ source that defines application_icon_group() over the PNG files given.
# cmake -DOUTPUT=<file.cpp> -DICONS=<size>=<png>;... -P embed_icons.cmake
set(body "")
set(table "")
foreach(icon IN LISTS ICONS)
  string(REPLACE "=" ";" parts "${icon}")
  list(GET parts 0 size)
  list(GET parts 1 file)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
         bytes "${bytes}")
  string(APPEND body "constexpr std::uint8_t png_${size}[] = {\n    ${bytes}\n};\n\n")
  string(APPEND table "    {${size}, png_${size}},\n")
endforeach()
file(CONFIGURE OUTPUT "${OUTPUT}.tmp" CONTENT [=[
// Generated from icons/ at build time; do not edit.
#include "context/icon_resource.hpp"

namespace quorvant::context {
namespace {

@body@constexpr IconImage group[] = {
@table@};

}  // namespace

std::span<const IconImage> application_icon_group() { return group; }

}  // namespace quorvant::context
]=] @ONLY)
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
