// The page, its script and its style, built into the program: the panel needs no files and
// no network beyond its own address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalvesta::panel {

struct Asset {
    std::string_view content;
    const char* type;
    // The content with every {{TOKEN}} replaced, so that the page's own requests carry it.
    [[nodiscard]] std::string text(std::string_view token) const;
};

// "/", "/panel.js" or "/panel.css"; nothing for any other path.
[[nodiscard]] std::optional<Asset> find_asset(std::string_view path);

} // namespace kalvesta::panel
