#pragma once
// Finding the module script that the web build's page document loads.

#include <expected>
#include <string>
#include <string_view>

namespace quorvant::tools {

// The absolute URL path ("/assets/index-….js") of the one external module script that `html`,
// the document served at "/index.html", loads with <script type="module" src="…">. Comments
// and script bodies are skipped; a page with no such script, with more than one, or whose
// script lives on another origin or outside the build folder is an error.
std::expected<std::string, std::string> find_module_script(std::string_view html);

}  // namespace quorvant::tools
