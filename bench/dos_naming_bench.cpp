// The DOS names of a first read of 100,000 host names, in-process and with
// no disk: the time to take the names in, sort them and name them (best of
// five), and a look-up by DOS name of each of them afterwards. Three sets:
// bench/run's "plain" names (file000000.txt on, aliased under ten stems
// whose aliases meet from ~10 on), names that are 8.3 names already
// (e0.dat to e99999.dat, as the copy into a big directory finds them) and
// random long names that all need aliases.
//
// Usage: bench_dos_naming_bench [COUNT [SET]] (SET: plain, eight-three or
// aliased; all three without it)
// Prints one line a set: NAME naming_ms=N lookup_us=N
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/host/dos/naming/directory_listing.h"

namespace {

using clock_type = std::chrono::steady_clock;
namespace hd = host::dos;

std::vector<std::string> numbered(const char* format, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, i);
        names.emplace_back(name);
    }
    return names;
}

// Lower case, blanks and several dots, 12 to 40 characters before the
// extension, as bench/run makes them.
std::vector<std::string> long_names(int count) {
    std::mt19937 random(static_cast<unsigned>(count));
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789 ._-";
    const char* extensions[] = {".txt", ".data", ".tar.gz", ".markdown", ""};
    std::set<std::string> names;
    while (names.size() < static_cast<std::size_t>(count)) {
        std::string name(1, letters[random() % 26]);
        for (int length = 11 + static_cast<int>(random() % 29); length > 0; --length)
            name += letters[random() % letters.size()];
        while (name.back() == ' ')
            name.pop_back();
        names.insert(name + extensions[random() % std::size(extensions)]);
    }
    return {names.begin(), names.end()};
}

void measure(const char* set, std::vector<std::string> names) {
    // A directory lists its names in no order of theirs.
    std::shuffle(names.begin(), names.end(), std::mt19937(3));
    double best_ms = 1e9, best_us = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto start = clock_type::now();
        hd::directory_listing listing = hd::make_listing(names);
        best_ms =
            std::min(best_ms, std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
        std::vector<std::string> dos_names;
        for (const hd::listing_entry& entry : listing.entries)
            dos_names.emplace_back(listing.dos_name(entry).view());
        start = clock_type::now();
        long found = 0;
        for (const std::string& name : dos_names)
            found += listing.find_dos(name) >= 0;
        double us = std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
        best_us = std::min(best_us, us / static_cast<double>(dos_names.size()));
        if (found != static_cast<long>(dos_names.size())) std::printf("%s: a DOS name not found\n", set);
    }
    std::printf("%s naming_ms=%.1f lookup_us=%.3f\n", set, best_ms, best_us);
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: %s [COUNT]\n", argv[0]);
        return 2;
    }
    std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "plain") measure("plain", numbered("file%06d.txt", count));
    if (only.empty() || only == "eight-three") measure("eight-three", numbered("e%d.dat", count));
    if (only.empty() || only == "aliased") measure("aliased", long_names(count));
    return 0;
}
