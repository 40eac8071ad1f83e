/*
 * Parses profile text once, in Document's constructor, into one classified line per text line
 * (blank, comment, section header or key) and indexes the first section of each upper-cased name
 * by its header and end line. Reads go through findSection and then findKey, which builds a
 * section's key index the first time that section is searched. Writes never change the Document:
 * they copy the raw lines, edit or insert one, and join them with CR LF into a new text. Each free
 * function parses a fresh Document from its text for a single call.
 */
#include "Profile.h"

#include "Text1252.h"

namespace win::profile {
namespace {

// Quotes go only when both ends hold the same quote character, so "a' keeps both; a value that is
// one quote character alone is kept too.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Every line gets CR LF, the last one included, whatever line ends the input had.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

}  // namespace

// The lines are views into m_text, so m_text must not change after this. A final newline yields no
// extra empty line, since the loop stops once rest is empty: "a\r\nb\n" gives the two lines "a"
// and "b".
Document::Document(std::string text) : m_text(std::move(text)) {
    std::string_view rest = m_text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        m_lines.push_back(classify(raw));
    }
    Section* open = nullptr;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::Section) continue;
        if (open) open->end = i;
        const auto [at, first] = m_sections.try_emplace(text::upper(m_lines[i].name), Section{i, m_lines.size(), {}});
        open = first ? &at->second : nullptr;
    }
}

Document::Line Document::classify(std::string_view raw) {
    Line line;
    line.raw = raw;
    const std::string_view body = text::trimBlanks(raw);
    if (body.empty()) return line;
    if (body.front() == ';') {
        line.kind = Line::Comment;
        return line;
    }
    if (body.front() == '[') {
        // rfind takes the last bracket, so "[a]b]" names the section "a]b"; text after it is
        // ignored. A "[" with no "]" falls through and becomes a key line.
        const std::size_t close = body.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = text::trimBlanks(body.substr(1, close - 1));
            return line;
        }
    }
    line.kind = Line::Key;
    const std::size_t eq = body.find('=');
    // A line without "=" is a key without value: keyNames lists it, readString gives nullopt.
    if (eq == std::string_view::npos) {
        line.name = body;
    } else {
        line.name = text::trimBlanks(body.substr(0, eq));
        line.value = text::trimBlanks(body.substr(eq + 1));
        line.hasValue = true;
    }
    return line;
}

const Document::Section* Document::findSection(std::string_view section) const {
    const auto at = m_sections.find(text::upper(section));
    return at == m_sections.end() ? nullptr : &at->second;
}

std::size_t Document::findKey(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return m_lines.size();
    if (!s->keys) {
        s->keys.emplace();
        for (std::size_t i = s->header + 1; i < s->end; ++i)
            if (m_lines[i].kind == Line::Key) s->keys->try_emplace(text::upper(m_lines[i].name), i);
    }
    const auto at = s->keys->find(text::upper(key));
    return at == s->keys->end() ? m_lines.size() : at->second;
}

std::vector<std::string> Document::rawLines() const {
    std::vector<std::string> out;
    // Two spare slots for the header and entry that writeString may append.
    out.reserve(m_lines.size() + 2);
    for (const Line& line : m_lines) out.emplace_back(line.raw);
    return out;
}

std::optional<std::string> Document::readString(std::string_view section, std::string_view key) const {
    const std::size_t at = findKey(section, key);
    if (at == m_lines.size() || !m_lines[at].hasValue) return std::nullopt;
    // The length cut applies after the quotes are removed.
    return std::string(unquote(m_lines[at].value).substr(0, kMaxValue));
}

std::vector<std::string> Document::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    const Section* s = findSection(section);
    if (!s) return names;
    for (std::size_t i = s->header + 1; i < s->end; ++i)
        if (m_lines[i].kind == Line::Key && !m_lines[i].name.empty()) names.emplace_back(m_lines[i].name);
    return names;
}

std::vector<std::string> Document::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines)
        if (line.kind == Line::Section) names.emplace_back(line.name);
    return names;
}

std::string Document::writeString(std::string_view section, std::string_view key, std::string_view value) const {
    std::vector<std::string> out = rawLines();
    const std::string entry = std::string(key) + "=" + std::string(value);
    const Section* s = findSection(section);
    if (!s) {
        out.push_back("[" + std::string(section) + "]");
        out.push_back(entry);
        return join(out);
    }
    const std::size_t at = findKey(section, key);
    if (at != m_lines.size()) {
        // The key keeps its original spelling; the value is written as given, without quotes being
        // added.
        out[at] = std::string(m_lines[at].name) + "=" + std::string(value);
        return join(out);
    }
    // After the last non-blank line of the section, so that a blank line
    // separating it from the next section stays where it is.
    std::size_t insertAt = s->header + 1;
    // E.g. header at 2, keys at 3 and 4, a blank at 5 and the next header at 6: insertAt ends as
    // 5.
    for (std::size_t i = s->header + 1; i < s->end; ++i)
        if (m_lines[i].kind != Line::Blank) insertAt = i + 1;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    return join(out);
}

std::string Document::deleteKey(std::string_view section, std::string_view key) const {
    const std::size_t at = findKey(section, key);
    // A missing key returns the original text unchanged, line ends included.
    if (at == m_lines.size()) return m_text;
    std::vector<std::string> out = rawLines();
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
    return join(out);
}

std::optional<std::string> readString(std::string_view text, std::string_view section, std::string_view key) {
    return Document(std::string(text)).readString(section, key);
}

std::vector<std::string> keyNames(std::string_view text, std::string_view section) {
    return Document(std::string(text)).keyNames(section);
}

std::vector<std::string> sectionNames(std::string_view text) { return Document(std::string(text)).sectionNames(); }

std::string writeString(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    return Document(std::string(text)).writeString(section, key, value);
}

std::string deleteKey(std::string_view text, std::string_view section, std::string_view key) {
    return Document(std::string(text)).deleteKey(section, key);
}

}  // namespace win::profile
