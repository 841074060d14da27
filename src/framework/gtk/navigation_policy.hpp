#pragma once
// Where a window's top frame may go: only to the application's own pages. Page code or a link
// that sent it anywhere else would take the page script, and with it the call path, away.

#include <string>
#include <string_view>

namespace quorvant::framework::gtk {

// True for an address on the application origin itself, with any path, query or fragment,
// compared as the engine spells it: nothing in it is decoded, so another spelling of the host
// (encoded, in capitals, with a trailing dot, a port or user information) is another address.
// The address must have a path, as the engine gives the page script only to such pages.
bool is_application_address(std::string_view uri);

// The part of an address that a log line may name: its scheme, and its host when it has one,
// as the engine spells them, with every byte that is not printable ASCII still percent-encoded.
// The user information, path and query stay out, since a token may ride in any of them.
std::string loggable_origin(std::string_view uri);

}  // namespace quorvant::framework::gtk
