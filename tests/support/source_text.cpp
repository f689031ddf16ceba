/*
 * Reads a file whole, and blanks its comments and literals in one scan from left to right. The
 * scan reads the original text while the spaces go into a copy of the same length.
 */
#include "source_text.h"

#include <fstream>
#include <sstream>

std::string source_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string code_only(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    // No character is added or dropped, so an offset or line number in the result is also right
    // for the input.
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = text.size();
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "R\"") == 0) {
            // Tested before the plain quote, because a raw string ends only at its own delimiter:
            // R"x(a"b)x" closes at )x".
            size_t open = text.find('(', i);
            std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            size_t end = text.find(close, open);
            end = end == std::string::npos ? text.size() : end + close.size();
            blank(i, end);
            i = end;
        } else if (text[i] == '"' || text[i] == '\'') {
            char quote = text[i];
            size_t end = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal.
            while (end < text.size() && text[end] != quote && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}
