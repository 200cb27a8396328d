// A minimal JSON object writer for run summaries and traces: keys in insertion order, numbers
// printed so that they read back to the same value, strings escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonObject {
public:
    JsonObject& Add(const std::string& key, const std::string& value);
    JsonObject& Add(const std::string& key, const char* value);
    JsonObject& Add(const std::string& key, double value);
    JsonObject& Add(const std::string& key, int value);
    // Whole numbers of any size are printed in full, never in exponent form.
    JsonObject& Add(const std::string& key, long long value);
    JsonObject& Add(const std::string& key, std::uint64_t value);
    JsonObject& Add(const std::string& key, bool value);
    JsonObject& Add(const std::string& key, const std::vector<double>& values);
    JsonObject& Add(const std::string& key, const std::vector<bool>& values);
    JsonObject& Add(const std::string& key, const std::vector<std::string>& values);
    JsonObject& Add(const std::string& key, const std::vector<JsonObject>& values);
    std::string str() const { return "{" + body_ + "}"; }

    static std::string Quote(const std::string& text);

private:
    JsonObject& Raw(const std::string& key, const std::string& json);
    std::string body_;
};
