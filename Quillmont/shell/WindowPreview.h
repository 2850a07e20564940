#pragma once

#include "platform/PixelImage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace corvane {

// One window of the Dock preview: its window-server number (its identity), its title ("Window"
// when it has none) and its 16:9 thumbnail once captured. Images are shared, never changed.
struct WindowPreview {
    std::uint32_t id = 0;
    std::string title;
    std::shared_ptr<const platform::PixelImage> image;

    friend bool operator==(const WindowPreview&, const WindowPreview&) = default;
};

} // namespace corvane
