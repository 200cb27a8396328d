/*
 * Builds a JSON object as text, one member at a time. The Add overloads turn their value into JSON
 * text, with Number for doubles and Quote for strings, and Raw appends it to body_ behind the
 * quoted key. Since str() adds the braces around body_, it can be called at any point, and an
 * object without members gives "{}". Keys are not checked for repeats: adding one twice writes two
 * members.
 */
#include "headless/Json.h"

#include <cmath>
#include <cstdio>

namespace {
std::string Number(double value) {
    // JSON has no way to write NaN or infinity, so they become null.
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    // A long result such as -1.23456789e-308 takes 16 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}
}  // namespace

std::string JsonObject::Quote(const std::string& text) {
    std::string out = "\"";
    // The unsigned type matters: where char is signed, a UTF-8 byte of 0x80 or more would be
    // negative and pass for a control character below. As it is, such bytes are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Raw(const std::string& key, const std::string& json) {
    // An empty body means this is the first member, which takes no comma before it.
    if (!body_.empty()) body_ += ",";
    body_ += Quote(key) + ":" + json;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::string& value) {
    return Raw(key, Quote(value));
}
// Without this overload a string literal would pick the bool one, as a pointer converts to bool
// more readily than to std::string, and be written as true.
JsonObject& JsonObject::Add(const std::string& key, const char* value) {
    return Raw(key, Quote(value));
}
JsonObject& JsonObject::Add(const std::string& key, double value) {
    return Raw(key, Number(value));
}
JsonObject& JsonObject::Add(const std::string& key, int value) {
    return Raw(key, std::to_string(value));
}
JsonObject& JsonObject::Add(const std::string& key, long long value) {
    return Raw(key, std::to_string(value));
}
JsonObject& JsonObject::Add(const std::string& key, std::uint64_t value) {
    return Raw(key, std::to_string(value));
}
JsonObject& JsonObject::Add(const std::string& key, bool value) {
    return Raw(key, value ? "true" : "false");
}
JsonObject& JsonObject::Add(const std::string& key, const std::vector<double>& values) {
    std::string json = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) json += ',';
        json += Number(values[i]);
    }
    return Raw(key, json + "]");
}
JsonObject& JsonObject::Add(const std::string& key, const std::vector<bool>& values) {
    std::string json = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) json += ',';
        json += values[i] ? "true" : "false";
    }
    return Raw(key, json + "]");
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<std::string>& values) {
    std::string json = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) json += ',';
        json += Quote(values[i]);
    }
    return Raw(key, json + "]");
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<JsonObject>& values) {
    std::string json = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) json += ',';
        // The nested object is copied as text now, so members added to it later do not show up
        // here.
        json += values[i].str();
    }
    return Raw(key, json + "]");
}
