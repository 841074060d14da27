/*
 * Checks decoding of PNG images into RGBA and the loading of window icons from an icon group. It
 * decodes the embedded 32-pixel icon and a two-pixel RGB image built with libpng in memory. It
 * checks which image is chosen for each requested size. Each damaged, truncated, empty or wrongly
 * sized group must make load_window_icons fail, and must make load_default_window_icons return no
 * icons and print a one-line warning.
 */
#include "context/window_icon.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant::context {
namespace {

// Throws when the embedded group has no image of that size, so a missing image fails the test
// instead of reading past the group.
const IconImage& embedded(std::uint32_t size) {
    for (const IconImage& image : application_icon_group())
        if (image.size == size) return image;
    throw std::runtime_error("no embedded icon of that size");
}

// Byte offset of pixel (x, y) in a row-major image with 4 bytes per pixel; (16, 16) in a 32-wide
// image is at (16*32 + 16)*4 = 2112.
const std::uint8_t* pixel(const framework::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.rgba[(std::size_t{y} * image.width + x) * 4];
}

// A 2x1 RGB PNG without alpha channel: red, then blue.
std::vector<std::uint8_t> opaque_rgb_png() {
    // Two-pass write: the first call, given no buffer, only reports the size needed; the second
    // call fills the buffer, and resize trims it to the size actually written.
    const std::uint8_t pixels[] = {255, 0, 0, 0, 0, 255};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr));
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr));
    bytes.resize(size);
    return bytes;
}

TEST(WindowIcon, EmbeddedGroupHoldsThe32And128PixelImages) {
    const auto group = application_icon_group();
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0].size, 32u);
    EXPECT_EQ(group[1].size, 128u);
}

TEST(WindowIcon, DecodesToStraightRgba) {
    const auto icon = decode_png_rgba(embedded(32).png);
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    ASSERT_EQ(icon->rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(pixel(*icon, 0, 0)[3], 0) << "the tile's rounded corner is transparent";
    const std::uint8_t* centre = pixel(*icon, 16, 16);
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(centre[0], 200);  // the yellow dot
    EXPECT_GT(centre[1], 180);
    EXPECT_LT(centre[2], 160);

    const auto rgb = decode_png_rgba(opaque_rgb_png());
    ASSERT_TRUE(rgb) << rgb.error();
    // Each RGB pixel gains an alpha of 255, so the 6 input bytes become 8.
    EXPECT_EQ(rgb->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(WindowIcon, PicksTheImageForTheRequestedSize) {
    struct Case {
        int requested;
        std::uint32_t expected;
    };
    // The cases fit this rule: choose the smallest image not below the request, or the largest
    // image when none is that big, so 0, -5 and 16 give 32, 48 gives 128, and 256 gives 128.
    for (const Case c : {Case{0, 32}, Case{-5, 32}, Case{16, 32}, Case{32, 32}, Case{48, 128},
                         Case{128, 128}, Case{256, 128}}) {
        const auto icons = load_window_icons(application_icon_group(), c.requested);
        ASSERT_TRUE(icons) << icons.error();
        ASSERT_TRUE(icons->default_icon) << c.requested;
        EXPECT_EQ(icons->default_icon->width, c.expected) << c.requested;
        EXPECT_EQ(icons->default_icon->height, c.expected) << c.requested;
        EXPECT_EQ(icons->default_icon->rgba.size(), std::size_t{c.expected} * c.expected * 4);
        // all holds both images in size order, whatever size is requested.
        ASSERT_EQ(icons->all.size(), 2u);
        EXPECT_EQ(icons->all[0].width, 32u);
        EXPECT_EQ(icons->all[1].width, 128u);
    }
}

TEST(WindowIcon, FailureIsAWarningAndNoIcon) {
    const std::vector<std::uint8_t> garbage = {0x89, 'P',  'N', 'G', '\r', '\n',
                                               0x1a, '\n', 0,   0,   0};
    const auto real = embedded(32).png;
    const std::vector<std::uint8_t> truncated(real.begin(), real.begin() + real.size() / 2);
    const std::vector<std::uint8_t> empty;

    const IconImage garbage_group[] = {{32, garbage}};
    const IconImage truncated_group[] = {{32, truncated}};
    const IconImage empty_group[] = {{32, empty}};
    // A damaged 128-pixel image fails the whole load even though the 32-pixel one is good; a
    // 32-pixel image listed as 128 is refused as well.
    const IconImage damaged_large_group[] = {{32, real}, {128, garbage}};
    const IconImage misstated_group[] = {{128, real}};
    const std::span<const IconImage> groups[] = {{},          garbage_group,       truncated_group,
                                                 empty_group, damaged_large_group, misstated_group};
    for (const auto& group : groups) {
        // Traces the index of the group in the array.
        SCOPED_TRACE(&group - groups);
        EXPECT_FALSE(load_window_icons(group, 0));

        testing::internal::CaptureStderr();
        // Unlike load_window_icons, this call does not fail: it returns empty icons and reports
        // the error on stderr.
        const WindowIcons icons = load_default_window_icons(group, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(icons.default_icon);
        EXPECT_TRUE(icons.all.empty());
        const std::string prefix =
            "[Quorvant Desktop] warning: failed to load the default window icon from the "
            "application icon resource: ";
        EXPECT_TRUE(err.starts_with(prefix)) << err;
        EXPECT_GT(err.size(), prefix.size() + 1) << "the warning names the error";
        EXPECT_TRUE(err.ends_with("\n"));
        // The warning is exactly one line, and it names the error after the prefix.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    }
}

}  // namespace
}  // namespace quorvant::context
