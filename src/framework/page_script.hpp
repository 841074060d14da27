#pragma once
#include <string>
#include <string_view>

namespace quorvant::framework {

// The script message handler through which the page script waits for the host's answers.
inline constexpr std::string_view ANSWERS_HANDLER = "quorvantAnswers";

// The script injected at document start into the application's pages: it offers
// `window.__QUORVANT__.invoke(command, args)`, which carries this launch's invoke key.
std::string make_page_script(std::string_view invoke_key);

}  // namespace quorvant::framework
