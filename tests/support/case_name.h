// Parameterised cases named after what they are: gtest prints the name in
// every report, where a dump of the parameter's bytes tells nobody anything.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// The description as a test name: letters and digits kept, every run of
// anything else one '_'.
inline std::string case_name(std::string_view what) {
    std::string name;
    for (char c : what) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "unnamed" : name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over cases with a `what`.
struct named_by_what {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return case_name(info.param.what);
    }
};
