/*
 * Turns JSON text into a tree of JsonValue and gives checked access to it. readJsonFile loads a
 * file and hands it to JsonValue::parse, which runs a JsonReader over the text: a recursive
 * descent that moves one offset, at_, forward and fills the private fields as a friend. A failure
 * throws out of the whole descent, so no partial tree reaches the caller. The reader holds a view
 * of the text, while the tree owns its strings.
 */
#include "tests/support/json_value.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    JsonValue document()
    {
        JsonValue value = this->value();
        skipBlanks();
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
    }

    void skipBlanks()
    {
        while (at_ < text_.size() && std::string_view(" \n\r\t").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }

    bool take(char c)
    {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void expect(char c)
    {
        if (!take(c))
            fail(std::string("expected '") + c + "'");
    }

    bool takeWord(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // The character an escape stands for, after its backslash.
    char escaped()
    {
        if (at_ == text_.size())
            fail("a string that ends in its escape");
        const char e = text_[at_++];
        constexpr std::string_view plain = "\"\\/", named = "bfnrt", meant = "\b\f\n\r\t";
        if (plain.find(e) != std::string_view::npos)
            return e;
        if (named.find(e) != std::string_view::npos)
            return meant[named.find(e)];
        // The catalogues are ASCII: code points below 128 only.
        const std::string digits(text_.substr(at_, 4));
        char* end = nullptr;
        const long code = std::strtol(digits.c_str(), &end, 16);
        if (e != 'u' || digits.size() != 4 || end != digits.c_str() + 4 || code >= 0x80)
            fail("an escape other than \\\" \\\\ \\/ \\b \\f \\n \\r \\t and \\u0000 to \\u007f");
        at_ += 4;
        return static_cast<char>(code);
    }

    std::string string()
    {
        expect('"');
        std::string out;
        // An escaped quote does not end the loop, because escaped() has consumed it after its
        // backslash. At the end of the text the loop stops too, and the expect below then fails.
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            // char may be signed: without the cast, bytes from 0x80 up would be negative and taken
            // for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("a control character in a string");
            out.push_back(c == '\\' ? escaped() : c);
        }
        expect('"');
        return out;
    }

    JsonValue value()
    {
        JsonValue v;
        skipBlanks();
        if (at_ == text_.size())
            fail("no value");
        const char c = text_[at_];
        if (c == '{') {
            v.kind_ = JsonValue::Kind::Object;
            ++at_;
            if (!take('}')) {
                // A comma commits to another member, so a trailing comma before the brace is
                // refused. Repeated names are kept, in order.
                do {
                    std::string name = string();
                    expect(':');
                    v.members_.emplace_back(std::move(name), value());
                } while (take(','));
                expect('}');
            }
        } else if (c == '[') {
            v.kind_ = JsonValue::Kind::Array;
            ++at_;
            if (!take(']')) {
                do
                    v.array_.push_back(value());
                while (take(','));
                expect(']');
            }
        } else if (c == '"') {
            v.kind_ = JsonValue::Kind::String;
            v.string_ = string();
        } else if (takeWord("true") || takeWord("false")) {
            v.kind_ = JsonValue::Kind::Boolean;
            v.boolean_ = c == 't';
        } else if (!takeWord("null")) {
            // strtod needs a terminated string, which a view does not give. Copying at most 40
            // characters keeps the cost per number bounded however much text follows. For "-1.5,"
            // end lies 4 characters on, so at_ moves to the comma.
            const std::string rest(text_.substr(at_, 40));
            char* end = nullptr;
            v.kind_ = JsonValue::Kind::Number;
            v.number_ = std::strtod(rest.c_str(), &end);
            if (end == rest.c_str())
                fail("no value");
            at_ += static_cast<std::size_t>(end - rest.c_str());
        }
        return v;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

namespace {

// Passes v through when its kind fits; without the check, reading a field of another kind would
// quietly give its default.
const JsonValue& checked(const JsonValue& v, JsonValue::Kind kind, const char* what)
{
    if (v.kind() != kind)
        throw std::runtime_error(std::string("JSON: not ") + what);
    return v;
}

} // namespace

bool JsonValue::boolean() const { return checked(*this, Kind::Boolean, "a truth value").boolean_; }
double JsonValue::number() const { return checked(*this, Kind::Number, "a number").number_; }
const std::string& JsonValue::string() const { return checked(*this, Kind::String, "a string").string_; }
const std::vector<JsonValue>& JsonValue::array() const
{
    return checked(*this, Kind::Array, "an array").array_;
}
const std::vector<std::pair<std::string, JsonValue>>& JsonValue::members() const
{
    return checked(*this, Kind::Object, "an object").members_;
}

const JsonValue& JsonValue::operator[](std::string_view name) const
{
    // members() throws when this is not an object. The first of several equal names wins, and the
    // reference lasts as long as this value.
    for (const auto& [key, value] : members())
        if (key == name)
            return value;
    throw std::runtime_error("JSON: no member " + std::string(name));
}

JsonValue JsonValue::parse(std::string_view text) { return JsonReader(text).document(); }

JsonValue readJsonFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The parser knows nothing of the path, so it is added here: an empty file gives "PATH: JSON:
    // no value at offset 0".
    try {
        return JsonValue::parse(text);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}
