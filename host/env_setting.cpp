/*
 * Reads environment settings: switches must be exactly 1 or 0, and numbers are whole unsigned
 * decimals within a caller's range, with a bad switch value reported once per setting name.
 */
#include "host/env_setting.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace host {

bool SwitchSetting(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value || std::strcmp(value, "0") == 0)
        return false;
    if (std::strcmp(value, "1") == 0)
        return true;
    // Each setting's bad value is said once, however often it is read.
    static std::mutex lock;
    // Names already reported; the mutex keeps concurrent reads from reporting one twice.
    static std::vector<std::string> said;
    const std::lock_guard<std::mutex> hold(lock);
    for (const std::string& s : said)
        if (s == name)
            return false;
    said.emplace_back(name);
    std::fprintf(stderr, "%s=%s is neither 1 nor 0; ignored\n", name, value);
    return false;
}

const char* LeadingSettingNumber(const char* text, long least, long most, long* out)
{
    // A leading digit is required, which refuses signs, spaces and empty text; from_chars fails on
    // a number too large for long. Example: "12ms" in 0..100 stores 12 and returns a pointer to
    // "ms".
    if (!text || *text < '0' || *text > '9')
        return nullptr;
    long n = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), n);
    if (error != std::errc() || n < least || n > most)
        return nullptr;
    *out = n;
    return end;
}

bool SettingNumber(const char* text, long least, long most, long* out)
{
    long n = 0;
    const char* end = LeadingSettingNumber(text, least, most, &n);
    if (!end || *end != '\0')
        return false;
    *out = n;
    return true;
}

}  // namespace host
