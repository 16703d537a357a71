#include "stage/content/content_limits.h"

#include <yaml-cpp/yaml.h>

#include <vector>

#include "stage/content/value.h"

namespace stage {

namespace {

SourcePlace placeOf(const std::string& file, const YAML::Node& n) {
    const YAML::Mark m = n.Mark();
    SourcePlace at;
    at.file = file;
    at.line = m.line >= 0 ? m.line + 1 : 1;
    at.column = m.column >= 0 ? m.column + 1 : 1;
    return at;
}

}  // namespace

void CheckYamlBounds(const YAML::Node& root, const std::string& file, size_t fileBytes) {
    const size_t mostText = fileBytes + kMaxYamlText;
    // Walked with a stack of our own: the tree may be as deep as it is wide.
    struct Step {
        YAML::Node node;
        int depth;
    };
    std::vector<Step> todo{{root, 1}};
    std::vector<YAML::Node> path;  // the containers above the node in hand
    size_t seen = 0, text = 0;
    while (!todo.empty()) {
        Step s = std::move(todo.back());
        todo.pop_back();
        if (!s.node.IsSequence() && !s.node.IsMap()) {
            // Each alias of a long scalar is another copy of it once read.
            if (s.node.IsScalar() && (text += s.node.Scalar().size()) > mostText)
                throw ContentError(placeOf(file, s.node), "aliases spell out more than " +
                                                              std::to_string(kMaxYamlText >> 20) +
                                                              " MB of text beyond the file's own");
            continue;
        }
        path.resize(size_t(s.depth - 1));
        if (s.depth > kMaxYamlDepth) {
            // Only a tree that goes on for ever gets this deep through an alias of itself.
            for (const YAML::Node& above : path)
                if (above.is(s.node))
                    throw ContentError(placeOf(file, s.node),
                                       "an alias refers to the list or map it stands in");
            throw ContentError(placeOf(file, s.node),
                               "nested deeper than " + std::to_string(kMaxYamlDepth) + " levels");
        }
        path.push_back(s.node);
        for (auto it = s.node.begin(); it != s.node.end(); ++it) {
            if (++seen > kMaxYamlNodes)
                throw ContentError(placeOf(file, s.node), "the file spells out to more than " +
                                                              std::to_string(kMaxYamlNodes) +
                                                              " nodes (aliases of aliases?)");
            if (s.node.IsMap()) {
                todo.push_back({it->first, s.depth + 1});
                todo.push_back({it->second, s.depth + 1});
            } else {
                todo.push_back({*it, s.depth + 1});
            }
        }
    }
}

namespace {

// The longest head of `text` of at most `limit` bytes that ends on a whole UTF-8 character.
std::string_view headOf(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

std::string QuoteHead(std::string_view text) {
    std::string out = "\"";
    out += headOf(text, kQuoteHead);
    if (text.size() > kQuoteHead)
        out += "...\" (" + std::to_string(text.size()) + " bytes)";
    else
        out += '"';
    return out;
}

std::string MessageHead(std::string_view text, size_t limit) {
    std::string out(headOf(text, limit));
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace stage
