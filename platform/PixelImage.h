#pragma once

#include <cstdint>
#include <vector>

namespace corvane {

namespace platform {

// A bitmap as screen capture delivers it: 8-bit red, green, blue and alpha per pixel, colours
// premultiplied by alpha, rows from the top of the image down. A plain value.
struct PixelImage {
    int width = 0;
    int height = 0;
    // width × height × 4 bytes.
    std::vector<std::uint8_t> pixels;

    // An image of one colour (given unpremultiplied; stored premultiplied).
    static PixelImage filled(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                             std::uint8_t alpha = 255);

    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t alpha(int x, int y) const { return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
    // The part of the image in the rectangle (clipped to the image).
    PixelImage cropped(int x, int y, int cropWidth, int cropHeight) const;
    // The image drawn to fill a bitmap of the given size: each target pixel is the average of
    // the source area it covers.
    PixelImage scaled(int targetWidth, int targetHeight) const;
    // Paints a rectangle of one colour (given unpremultiplied) over the image, replacing what is
    // there (clipped to the image).
    void fill(int x, int y, int fillWidth, int fillHeight, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
              std::uint8_t alpha = 255);

    friend bool operator==(const PixelImage&, const PixelImage&) = default;
};

} // namespace platform

} // namespace corvane
