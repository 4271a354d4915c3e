// SPDX-License-Identifier: MIT
// A file name that came from the far end, made safe to create in the chosen folder: one plain name
// (no path separators, no "..", no leading dot), no control characters or broken UTF-8 (each such
// byte becomes "_"), at most 255 bytes, and never the name of a file that is there already
// (" (2)", " (3)"... go before the extension).
#ifndef SAFEFILENAME_H
#define SAFEFILENAME_H

#include <functional>
#include <string>
#include <string_view>

class SafeFileName {
public:
    static constexpr std::size_t kMaxBytes = 255;
    static constexpr unsigned kMaxCopies = 999;

    // taken: whether a file of that name exists. An empty name, with the reason, when none is usable.
    static std::string make(std::string_view sent, const std::function<bool(const std::string&)>& taken,
                            std::string& problem);

private:
    static std::string clean(std::string_view sent);
    static std::string cut(std::string name, std::size_t bytes);
};

#endif
