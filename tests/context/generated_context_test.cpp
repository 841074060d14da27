/*
 * Builds the ApplicationContext through build_generated_context and checks what it holds: one hud
 * window, the configuration and package texts, the command authority and the window icons. The
 * asset provider used is a stub that has no assets; the tests only check that the context takes it
 * over. Two cases check that the context is still built, minus its icons and with a warning on
 * stderr, when the icon group is empty or damaged. A null provider must throw FatalError.
 */
#include "context/generated_context.hpp"

#include "platform/fatal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvant::context {
namespace {

// A stub provider: every lookup returns nothing.
class FixedAssets final : public framework::AssetProvider {
public:
    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view) const override {
        return std::nullopt;
    }
    std::vector<framework::StoredAsset> list_assets() const override { return {}; }
    std::vector<framework::CspHash> asset_csp_hashes(std::string_view) const override { return {}; }
};

framework::ApplicationContext build() {
    return build_generated_context(std::make_unique<FixedAssets>());
}

TEST(GeneratedContext, HasOneHiddenFramelessHudWindowAndDefaultsElsewhere) {
    const framework::ApplicationContext context = build();
    ASSERT_EQ(context.config.windows.size(), 1u);
    const framework::WindowRecord& hud = context.config.windows.front();

    EXPECT_EQ(hud.label, "hud");
    EXPECT_TRUE(hud.create);
    EXPECT_EQ(hud.url, "index.html");
    EXPECT_EQ(hud.width, 380.0);
    EXPECT_EQ(hud.height, 220.0);
    EXPECT_FALSE(hud.resizable);
    EXPECT_EQ(hud.title, "Quorvant Ghost HUD");
    EXPECT_TRUE(hud.transparent);
    EXPECT_FALSE(hud.visible);
    EXPECT_FALSE(hud.decorations);
    EXPECT_TRUE(hud.always_on_top);
    EXPECT_TRUE(hud.skip_taskbar);
    EXPECT_FALSE(hud.shadow);

    // Resets each field checked above to its default value, so any field the configuration sets
    // beyond the ones reset here makes the comparison fail.
    framework::WindowRecord rest = hud;
    const framework::WindowRecord defaults;
    rest.label = defaults.label;
    rest.width = defaults.width;
    rest.height = defaults.height;
    rest.resizable = defaults.resizable;
    rest.title = defaults.title;
    rest.transparent = defaults.transparent;
    rest.visible = defaults.visible;
    rest.decorations = defaults.decorations;
    rest.always_on_top = defaults.always_on_top;
    rest.skip_taskbar = defaults.skip_taskbar;
    rest.shadow = defaults.shadow;
    EXPECT_EQ(rest, defaults) << "a field other than the configured ones differs from the default";
}

TEST(GeneratedContext, ConfigurationTexts) {
    const framework::AppConfiguration config = build().config;
    EXPECT_EQ(config.app_name, "Quorvant");
    EXPECT_EQ(config.app_version, "0.1.0");
    EXPECT_EQ(config.app_identifier, "com.tessmoorworks.quorvant.desktop");
    // The length checks pin the exact text, so a trailing character cannot slip past.
    EXPECT_EQ(config.app_identifier.size(), 34u);
    EXPECT_EQ(config.web_build_dir, "../../web/dist");
    EXPECT_EQ(config.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                             "icons/icon.icns", "icons/icon.ico"}));
}

TEST(GeneratedContext, DevelopmentServerIsOnLoopbackPort3000) {
    const std::string url = build().config.dev_server_url;
    EXPECT_EQ(url.size(), 22u);
    EXPECT_EQ(url, "http://localhost:3000/");
}

TEST(GeneratedContext, PackageIdentityIsVersion010WithoutLabels) {
    const framework::PackageIdentity package = build().package;
    EXPECT_EQ(package.name, "Quorvant");
    EXPECT_EQ(package.version.major, 0u);
    EXPECT_EQ(package.version.minor, 1u);
    EXPECT_EQ(package.version.patch, 0u);
    EXPECT_TRUE(package.version.pre.empty());
    EXPECT_TRUE(package.version.build.empty());
    EXPECT_EQ(package.description,
              "Quorvant - Ultra-Lightweight Ephemeral Desktop HUD for Discord");
    EXPECT_EQ(package.description.size(), 62u);
    EXPECT_EQ(package.crate_name, "quorvant-desktop");
    EXPECT_FALSE(package.authors.empty());
}

TEST(GeneratedContext, TakesTheAssetProviderOverAndCarriesTheAuthority) {
    auto assets = std::make_unique<FixedAssets>();
    const framework::AssetProvider* given = assets.get();
    const framework::ApplicationContext context = build_generated_context(std::move(assets));
    // Pointer equality shows that the context holds the same provider object that was moved in.
    EXPECT_EQ(context.assets.get(), given);

    // Ten manifests and empty grants, matching what build_permission_manifests and
    // build_resolved_grants produce.
    EXPECT_EQ(context.authority.manifests.size(), 10u);
    EXPECT_TRUE(context.authority.allowed_commands.empty());
    EXPECT_TRUE(context.authority.denied_commands.empty());
    EXPECT_FALSE(context.authority.has_app_acl);
}

TEST(GeneratedContext, CarriesTheDefaultWindowIconAt32Pixels) {
    const framework::ApplicationContext context = build();
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 32u);
    EXPECT_EQ(context.default_window_icon->height, 32u);
    // RGBA uses 4 bytes per pixel, so a 32x32 icon takes 4096 bytes.
    EXPECT_EQ(context.default_window_icon->rgba.size(), 32u * 32u * 4u);
    ASSERT_EQ(context.window_icons.size(), 2u);
    EXPECT_EQ(context.window_icons[1].width, 128u);
}

// The empty group and a group whose only image cannot be decoded must both give a context without
// icons, with the rest still built and a warning on stderr.
TEST(GeneratedContext, IsBuiltWithoutIconWhenTheIconResourceIsMissingOrDamaged) {
    constexpr std::array<std::uint8_t, 12> DAMAGED{0x89, 'P',  'N', 'G', '\r', '\n',
                                                   0x1a, '\n', 1,   2,   3,    4};
    const IconImage damaged_group[] = {{32, DAMAGED}};
    const std::span<const IconImage> groups[] = {{}, damaged_group};
    for (const auto group : groups) {
        testing::internal::CaptureStderr();
        const framework::ApplicationContext context =
            build_generated_context(std::make_unique<FixedAssets>(), group);
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_FALSE(context.default_window_icon.has_value());
        EXPECT_TRUE(context.window_icons.empty());
        EXPECT_EQ(context.config.windows.size(), 1u);
        EXPECT_EQ(context.authority.manifests.size(), 10u);
        EXPECT_TRUE(
            err.starts_with("[Quorvant Desktop] warning: failed to load the default window "
                            "icon from the application icon resource: "))
            << err;
    }
}

TEST(GeneratedContext, MissingAssetProviderIsFatal) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(build_generated_context(nullptr), platform::FatalError);
    // stderr is captured only to keep the test output quiet; the text is discarded.
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace quorvant::context
