#include "platform/effects/win32_backdrop.hpp"
#include "platform/effects/window_effects.hpp"

#include <gtest/gtest.h>

namespace quorvant::platform {
namespace {

using win32::AccentPolicy;
using win32::BackdropStep;
using win32::DwmAttribute;

constexpr Rgba HUD_TINT{18, 18, 24, 125};

std::string describe(const std::expected<BackdropStep, EffectError>& plan) {
    if (!plan) return debug_text(plan.error());
    if (const auto* dwm = std::get_if<DwmAttribute>(&*plan))
        return "dwm " + std::to_string(dwm->attribute) + "=" + std::to_string(dwm->value);
    const auto& accent = std::get<AccentPolicy>(*plan);
    char color[16];
    std::snprintf(color, sizeof color, "%08X", accent.gradient_color);
    return "accent " + std::to_string(accent.accent_state) + " " + color;
}

TEST(Win32Backdrop, MicaByBuild) {
    const std::pair<std::uint32_t, std::string> cases[] = {
        {26100, "dwm 38=2"},
        {22523, "dwm 38=2"},
        {22522, "dwm 1029=1"},
        {22000, "dwm 1029=1"},
        {21999,
         R"(UnsupportedPlatformVersion("\"apply_mica()\" is only available on Windows 11."))"},
        {17763,
         R"(UnsupportedPlatformVersion("\"apply_mica()\" is only available on Windows 11."))"},
    };
    for (const auto& [build, expected] : cases)
        EXPECT_EQ(describe(win32::plan_mica(build)), expected) << "build " << build;
}

TEST(Win32Backdrop, AcrylicByBuildWithTheTintPackedAlphaBlueGreenRed) {
    const std::string too_old =
        R"(UnsupportedPlatformVersion("\"apply_acrylic()\" is only available on Windows 10 v1809 or newer and Windows 11."))";
    const std::pair<std::uint32_t, std::string> cases[] = {
        {22523, "dwm 38=3"},
        {22522, "accent 4 7D181212"},
        {22000, "accent 4 7D181212"},
        {17763, "accent 4 7D181212"},
        {17762, too_old},
        {10240, too_old},
    };
    for (const auto& [build, expected] : cases)
        EXPECT_EQ(describe(win32::plan_acrylic(build, HUD_TINT)), expected) << "build " << build;
    EXPECT_EQ(win32::pack_gradient_color({0x01, 0x02, 0x03, 0x04}), 0x04030201u);
}

TEST(WindowEffects, AnX11WindowIsNotSupported) {
    const NativeWindowResult xlib = NativeWindowHandle{WindowSystem::Xlib, 0x3a00007};
    const auto mica = apply_mica(xlib, std::nullopt);
    ASSERT_FALSE(mica);
    EXPECT_EQ(debug_text(mica.error()),
              R"(UnsupportedPlatform("\"apply_mica()\" is only supported on Windows."))");
    const auto acrylic = apply_acrylic(xlib, HUD_TINT);
    ASSERT_FALSE(acrylic);
    EXPECT_EQ(debug_text(acrylic.error()),
              R"(UnsupportedPlatform("\"apply_acrylic()\" is only supported on Windows."))");
}

TEST(WindowEffects, AMissingHandleNamesTheHandleErrorBare) {
    for (const auto error : {WindowHandleError::NotSupported, WindowHandleError::Unavailable}) {
        const NativeWindowResult missing = std::unexpected(error);
        const auto expected = "NoWindowHandle(" + std::string(to_string(error)) + ")";
        EXPECT_EQ(debug_text(apply_mica(missing, true).error()), expected);
        EXPECT_EQ(debug_text(apply_acrylic(missing, std::nullopt).error()), expected);
    }
    EXPECT_EQ(debug_text({EffectErrorKind::NoWindowHandle, WindowHandleError::Unavailable}),
              "NoWindowHandle(Unavailable)");
}

TEST(WindowEffects, DebugTextEscapesTheDetail) {
    const EffectError error{EffectErrorKind::NotMainThread, std::string("a \"b\" \\ c\nd")};
    EXPECT_EQ(debug_text(error), R"(NotMainThread("a \"b\" \\ c\nd"))");
}

}  // namespace
}  // namespace quorvant::platform
