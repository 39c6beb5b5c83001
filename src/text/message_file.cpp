/*
 * Parses a message file line by line into a table indexed by message number. A bad line is
 * recorded as an error and parsing goes on, so one run reports many problems and still yields the
 * usable texts. Entries collect in a map, continuation lines extend the latest one, and the final
 * step lays the map out as a vector and reports the gaps.
 */
#include "text/message_file.h"

#include "app/utf8.h"

#include <map>
#include <optional>

namespace {

// Far above any real table; keeps a mistyped number from allocating a huge table.
constexpr int highestMessageNumber = 9999;

// The line is kept so that a duplicate can name the place of the first entry.
struct Entry {
    std::string text;
    int line;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// Meant for one run: finish moves the collected result out of the object.
class Parser {
  public:
    MessageFile run(std::string_view content) {
        // Skips a UTF-8 byte order mark, which some editors put at the start and which would spoil
        // the first line.
        if (content.starts_with("\xEF\xBB\xBF"))
            content.remove_prefix(3);
        int lineNumber = 0;
        while (!content.empty()) {
            auto end = content.find('\n');
            std::string_view line = content.substr(0, end);
            // The last line may lack a line break. npos is handled apart because npos + 1 wraps to
            // 0, and the loop would then never advance.
            content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            // Blank and comment lines are counted too, so the numbers match those in an editor.
            parseLine(++lineNumber, line);
        }
        return finish();
    }

  private:
    void parseLine(int lineNumber, std::string_view line) {
        line_ = lineNumber;
        line = trimLeft(line);
        // Returns without touching current_, so a blank or comment line may stand between a text
        // and its continuation.
        if (line.empty() || line.front() == '#')
            return;
        if (!isValidUtf8(line))
            return error("not valid UTF-8 (save the file as UTF-8)");
        if (line.front() == '"')
            return parseContinuation(line);
        if (line.front() >= '0' && line.front() <= '9')
            return parseEntry(line);
        error("expected a message number or a quoted text");
    }

    void parseEntry(std::string_view line) {
        // Assume failure until the entry is stored. Each early return then leaves no target for
        // continuation lines, and parseContinuation knows to stay silent about them.
        current_ = nullptr;
        previousEntryFailed_ = true;
        long number = 0;
        while (!line.empty() && line.front() >= '0' && line.front() <= '9') {
            number = number * 10 + (line.front() - '0');
            line.remove_prefix(1);
            // Tested after each digit, so number stays below 100000 and cannot overflow however
            // long the digits run.
            if (number > highestMessageNumber)
                return error("message number too large");
        }
        if (line.empty() || !isBlank(line.front()))
            return error("expected a space and a quoted text after the message number");
        auto text = parseQuoted(trimLeft(line));
        if (!text)
            return;
        // try_emplace leaves an existing entry alone, so the first text wins and the iterator
        // leads to its line.
        auto [it, inserted] = entries_.try_emplace(static_cast<int>(number), Entry{*text, line_});
        if (!inserted)
            return error("message " + std::to_string(number) + " already given on line " +
                         std::to_string(it->second.line));
        // Pointers to map elements stay valid when others are inserted, so current_ survives later
        // entries.
        current_ = &it->second;
        previousEntryFailed_ = false;
    }

    void parseContinuation(std::string_view line) {
        if (!current_) {
            // The entry above was already reported; its continuation adds nothing.
            if (!previousEntryFailed_)
                error("continued text without a message above it");
            return;
        }
        if (auto text = parseQuoted(line))
            current_->text += *text;
    }

    // A text between double quotes with its escapes resolved; nothing but
    // blanks may follow the closing quote.
    std::optional<std::string> parseQuoted(std::string_view line) {
        if (line.empty() || line.front() != '"') {
            error("expected a text in double quotes");
            return std::nullopt;
        }
        std::string text;
        for (std::size_t i = 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                if (!trimLeft(line.substr(i + 1)).empty()) {
                    error("unexpected characters after the closing quote");
                    return std::nullopt;
                }
                return text;
            }
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash at the end of the line yields '\0', which falls into the default case
            // and is reported as an unknown escape.
            char escaped = i + 1 < line.size() ? line[++i] : '\0';
            switch (escaped) {
            case 'n':
                text += '\n';
                break;
            case '"':
            case '\\':
                text += escaped;
                break;
            default:
                error(std::string("unknown escape \\") + (escaped ? std::string(1, escaped) : "") +
                      " (use \\n, \\\" or \\\\)");
                return std::nullopt;
            }
        }
        error("missing closing quote");
        return std::nullopt;
    }

    void error(const std::string& what) {
        result_.errors.push_back("line " + std::to_string(line_) + ": " + what);
    }

    // The highest number sets the size. With entries 0, 1 and 3 the table has four places, place 2
    // stays empty and "message 2 is missing" is added. An entry rejected earlier can therefore
    // show up a second time here.
    MessageFile finish() {
        int size = entries_.empty() ? 0 : entries_.rbegin()->first + 1;
        result_.texts.resize(size);
        for (int n = 0; n < size; ++n) {
            auto it = entries_.find(n);
            if (it == entries_.end())
                result_.errors.push_back("message " + std::to_string(n) + " is missing");
            else
                result_.texts[n] = std::move(it->second.text);
        }
        return std::move(result_);
    }

    MessageFile result_;
    std::map<int, Entry> entries_;
    Entry* current_ = nullptr;
    bool previousEntryFailed_ = false;
    int line_ = 0;
};

} // namespace

MessageFile parseMessageFile(std::string_view content) {
    return Parser().run(content);
}
