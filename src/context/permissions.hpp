#pragma once
// The permission manifests of the framework's core and its nine core plugins, and the grants of
// this application, which has no capability: every plugin command stays out of the page's reach.

#include "framework/acl.hpp"

namespace quorvant::context {

framework::ManifestMap build_permission_manifests();

// Empty: no capability, no permission file of the application's own.
framework::ResolvedGrants build_resolved_grants();

}  // namespace quorvant::context
