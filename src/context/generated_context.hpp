#pragma once
// The application context generated for this build: configuration with the `hud` window,
// package identity, default window icon, permission manifests with the command authority, and
// the embedded web files.

#include "context/icon_resource.hpp"
#include "framework/assets.hpp"
#include "framework/context.hpp"

#include <memory>
#include <span>

namespace quorvant::context {

// Takes the asset provider over. Reads nothing outside the executable; a failure to load the
// default window icon is a warning and leaves the icon absent. An invalid built-in value
// (development URL, version text) or a missing provider is fatal.
framework::ApplicationContext build_generated_context(
    std::unique_ptr<framework::AssetProvider> assets);

// The same with the icon group given, so a missing or damaged icon resource can be exercised.
framework::ApplicationContext build_generated_context(
    std::unique_ptr<framework::AssetProvider> assets, std::span<const IconImage> icon_group);

// The body of the context thread.
framework::ApplicationContext run_context_thread(std::unique_ptr<framework::AssetProvider> assets);

}  // namespace quorvant::context
