/*
 * Maps request paths to the page's built-in files and writes the token into their text. An Asset
 * only views the built-in content, so text() builds a new string each time.
 */
#include "page_assets.h"

#include "page_data.h"

namespace kalvesta::panel {

// The search goes on behind each mark in the content, not in the output, so a token that contained
// the mark would not be expanded again.
std::string Asset::text(std::string_view token) const {
    constexpr std::string_view mark = "{{TOKEN}}";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = content.find(mark); at != std::string_view::npos; at = content.find(mark, from)) {
        out.append(content.substr(from, at - from)).append(token);
        from = at + mark.size();
    }
    out.append(content.substr(from));
    return out;
}

std::optional<Asset> find_asset(std::string_view path) {
    if (path == "/" || path == "/index.html") {
        return Asset{page_data::index_html, "text/html; charset=utf-8"};
    }
    if (path == "/panel.js") {
        return Asset{page_data::panel_js, "text/javascript; charset=utf-8"};
    }
    if (path == "/panel.css") {
        return Asset{page_data::panel_css, "text/css; charset=utf-8"};
    }
    return std::nullopt;
}

} // namespace kalvesta::panel
