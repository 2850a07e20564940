/*
 * Builds, paints, crops and resizes bitmaps held as one tightly packed byte array, four bytes per
 * pixel, row after row. Colours are multiplied by alpha once, when painted; cropping and scaling
 * then work on the stored bytes directly. Rectangles are clipped to the bitmap before any pixel is
 * touched, so the loops index only existing pixels as long as the array matches width and height.
 */
#include "platform/PixelImage.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace platform {

namespace {

// Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
// 100. Alpha 255 leaves the channel unchanged.
std::uint8_t premultiplied(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((static_cast<int>(channel) * alpha + 127) / 255);
}

} // namespace

PixelImage PixelImage::filled(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                              std::uint8_t alpha) {
    PixelImage image;
    image.width = std::max(0, width);
    image.height = std::max(0, height);
    // The array must have its full size before fill, which writes through iterators and never
    // grows it. The cast makes the product of the sizes a std::size_t rather than an int.
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    image.fill(0, 0, image.width, image.height, red, green, blue, alpha);
    return image;
}

void PixelImage::fill(int x, int y, int fillWidth, int fillHeight, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue, std::uint8_t alpha) {
    int left = std::clamp(x, 0, width);
    int top = std::clamp(y, 0, height);
    // The right edge is measured from the unclipped x, so a part hanging off the left is lost, not
    // shifted: x = -2 with width 5 paints columns 0 to 2.
    int right = std::clamp(x + std::max(0, fillWidth), 0, width);
    int bottom = std::clamp(y + std::max(0, fillHeight), 0, height);
    const std::uint8_t pixel[4] = {premultiplied(red, alpha), premultiplied(green, alpha), premultiplied(blue, alpha),
                                   alpha};
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            std::copy(pixel, pixel + 4, pixels.begin() + ((static_cast<std::ptrdiff_t>(row) * width + column) * 4));
        }
    }
}

PixelImage PixelImage::cropped(int x, int y, int cropWidth, int cropHeight) const {
    int left = std::clamp(x, 0, width);
    int top = std::clamp(y, 0, height);
    int right = std::clamp(x + std::max(0, cropWidth), 0, width);
    int bottom = std::clamp(y + std::max(0, cropHeight), 0, height);
    PixelImage result;
    // Both edges are clamped to the same range and right starts no smaller than left, so the size
    // is never negative. A rectangle wholly outside gives an empty image.
    result.width = right - left;
    result.height = bottom - top;
    result.pixels.reserve(static_cast<std::size_t>(result.width) * result.height * 4);
    for (int row = top; row < bottom; ++row) {
        auto start = pixels.begin() + (static_cast<std::ptrdiff_t>(row) * width + left) * 4;
        result.pixels.insert(result.pixels.end(), start, start + static_cast<std::ptrdiff_t>(result.width) * 4);
    }
    return result;
}

PixelImage PixelImage::scaled(int targetWidth, int targetHeight) const {
    PixelImage result;
    result.width = std::max(0, targetWidth);
    result.height = std::max(0, targetHeight);
    result.pixels.assign(static_cast<std::size_t>(result.width) * result.height * 4, 0);
    // An empty source leaves the target at its requested size, fully transparent.
    if (isEmpty() || result.isEmpty()) return result;
    double stepX = static_cast<double>(width) / result.width;
    double stepY = static_cast<double>(height) / result.height;
    for (int row = 0; row < result.height; ++row) {
        double top = row * stepY;
        double bottom = top + stepY;
        for (int column = 0; column < result.width; ++column) {
            double left = column * stepX;
            double right = left + stepX;
            // Area-weighted average of the source pixels the target pixel covers.
            double sums[4] = {0, 0, 0, 0};
            double area = 0;
            // The upper bound is capped at the source height because rounding in the steps can
            // push bottom slightly past the last row.
            for (int sy = static_cast<int>(top); sy < std::min(height, static_cast<int>(std::ceil(bottom))); ++sy) {
                // The overlap of this source row with the target pixel, at most 1. Shrinking 3
                // columns to 2 makes each target column 1.5 wide: the first takes column 0 with
                // weight 1 and column 1 with weight 0.5, so values 30 and 90 average to 75 / 1.5 =
                // 50.
                double dy = std::min(bottom, sy + 1.0) - std::max(top, static_cast<double>(sy));
                for (int sx = static_cast<int>(left); sx < std::min(width, static_cast<int>(std::ceil(right))); ++sx) {
                    double weight = dy * (std::min(right, sx + 1.0) - std::max(left, static_cast<double>(sx)));
                    const std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(sy) * width + sx) * 4];
                    for (int channel = 0; channel < 4; ++channel) sums[channel] += weight * pixel[channel];
                    area += weight;
                }
            }
            std::uint8_t* target = &result.pixels[(static_cast<std::size_t>(row) * result.width + column) * 4];
            for (int channel = 0; channel < 4; ++channel) {
                // Colours are averaged in premultiplied form, so transparent pixels add no colour
                // to their neighbours. Dividing by the gathered area keeps the average right at
                // edges cut by the cap.
                target[channel] = static_cast<std::uint8_t>(std::lround(area > 0 ? sums[channel] / area : 0));
            }
        }
    }
    return result;
}

} // namespace platform

} // namespace corvane
