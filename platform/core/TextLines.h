// The lines of a small text file (a settings file, the version record): split at '\n', a
// closing '\r' dropped, no empty line after a final newline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}
