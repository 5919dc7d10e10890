// JSON as the tests read the catalogue files: objects keep their members in
// the order written. A malformed text throws std::runtime_error, with the
// offset where reading stopped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind() const { return kind_; }
    bool boolean() const;
    double number() const;
    const std::string& string() const;
    const std::vector<JsonValue>& array() const;
    const std::vector<std::pair<std::string, JsonValue>>& members() const;
    // The member of an object by name; throws when there is none.
    const JsonValue& operator[](std::string_view name) const;

    static JsonValue parse(std::string_view text);

private:
    friend class JsonReader;
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<JsonValue> array_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// The whole file, parsed; throws when it cannot be read.
JsonValue readJsonFile(const std::string& path);
