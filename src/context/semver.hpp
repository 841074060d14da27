#pragma once
// Strict semantic-version texts: MAJOR.MINOR.PATCH[-PRE][+BUILD].

#include "framework/context.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace quorvant::context {

std::expected<framework::SemVer, std::string> parse_semver(std::string_view text);

}  // namespace quorvant::context
