#pragma once
// Where a window's top frame may go: only to the application's own pages. Page code or a link
// that sent it anywhere else would take the page script, and with it the call path, away.

#include <string>
#include <string_view>

namespace quorvant::framework::gtk {

// True for an address on the application origin itself (any path, query or fragment); false
// for another scheme, host or port, an address with user information, or one that is no address.
bool is_application_address(std::string_view uri);

// The part of an address that a log line may name: its scheme, and its host when it has one.
// The path and the query stay out, since a token may ride in either.
std::string loggable_origin(std::string_view uri);

}  // namespace quorvant::framework::gtk
