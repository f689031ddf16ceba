// Listings of directories the program no longer works in are dropped to a
// remnant and come back as they were: every DOS name stays its host name's,
// none goes to another host name, and a search resumed over a dropped
// listing neither skips nor repeats an entry, whatever another program did
// to the directory meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos_fixture.h"
#include "platform/host/dos/naming/directory_listing.h"

namespace {

using namespace dos_test;
namespace hd = host::dos;

// Every host name is its file's content, so that a DOS name read back
// tells which host file it reaches.
const std::vector<std::string> tricky_names = {
    "Quarterly Report 2026.pdf",
    "quarterly report 2025.pdf",
    "Quarterly Notes.pdf",
    "readme.txt",
    "README.TXT",
    "QUARTE~9.PDF",
    ".hidden profile",
    "name with spaces",
    "a.b.c.d",
    "plain.dat",
};

class dos_listing_drop : public sandbox {
protected:
    void SetUp() override {
        sandbox::SetUp();
        c = dir("c");
        fs::create_directories(c / "big");
        for (const std::string& name : tricky_names)
            write_host_file(c / "big" / name, name);
        for (int i = 0; i < 6; ++i) {
            fs::create_directories(c / ("o" + std::to_string(i)));
            write_host_file(c / ("o" + std::to_string(i)) / "file.txt", "o");
        }
        start("C=c");
        // Any listing not in use is dropped at once.
        hd::set_listing_budget(1);
    }
    void TearDown() override {
        hd::set_listing_budget(hd::default_listing_budget);
        sandbox::TearDown();
    }

    // Work elsewhere: enough calls in other directories that BIG is no
    // longer in use, and that it is dropped. Opening files there leaves
    // the last search as it was.
    void work_elsewhere(bool searching = true) {
        for (int i = 0; i < 6; ++i) {
            std::string dir = "C:\\O" + std::to_string(i);
            if (searching) {
                find_all(dir + "\\*.*", 0);
            } else {
                EXPECT_EQ(content_of(dir + "\\FILE.TXT"), "o");
            }
        }
        ASSERT_TRUE(hd::is_listing_dropped((c / "big").string()));
    }

    // The host file each DOS name of BIG reaches (its content).
    std::map<std::string, std::string> reached() {
        std::map<std::string, std::string> out;
        for (const std::string& dos : names_of(find_all("C:\\BIG\\*.*", 0x06)))
            out[dos] = content_of("C:\\BIG\\" + dos);
        return out;
    }

    std::string content_of(const std::string& path) {
        dos_result h = dos_open(path.c_str(), 0);
        if (h.carry) return "(not opened)";
        char buffer[100];
        dos_result n = dos_read(h.ax, buffer, sizeof buffer);
        (void)dos_close(h.ax);
        return n.carry ? "(not read)" : std::string(buffer, n.ax);
    }

    fs::path c;
};

TEST_F(dos_listing_drop, every_name_reaches_the_same_file_after_a_drop) {
    const auto before = reached();
    ASSERT_EQ(before.size(), tricky_names.size());
    work_elsewhere();
    EXPECT_EQ(reached(), before);
}

TEST_F(dos_listing_drop, names_stay_through_another_programs_changes_while_dropped) {
    const auto before = reached();
    work_elsewhere();
    // Gone while dropped, then back; a newcomer with the stem of the
    // aliases; a case twin of a plain name that is gone.
    fs::remove(c / "big" / "quarterly report 2025.pdf");
    fs::remove(c / "big" / "plain.dat");
    write_host_file(c / "big" / "Quarterly Zebra.pdf", "Quarterly Zebra.pdf");
    write_host_file(c / "big" / "PLAIN.dat", "PLAIN.dat");
    auto during = reached();
    for (const auto& [dos, host] : during) {
        auto old = before.find(dos);
        if (old != before.end()) {
            EXPECT_EQ(host, old->second) << dos << " went to another host name";
        }
    }
    for (const auto& [dos, host] : before)
        if (host == "quarterly report 2025.pdf" || host == "plain.dat") {
            EXPECT_EQ(during.count(dos), 0u) << "the gone file's " << dos << " was given again";
        }
    EXPECT_EQ(during.size(), before.size());

    work_elsewhere();
    write_host_file(c / "big" / "quarterly report 2025.pdf", "quarterly report 2025.pdf");
    write_host_file(c / "big" / "plain.dat", "plain.dat");
    auto after = reached();
    for (const auto& [dos, host] : before)
        EXPECT_EQ(after[dos], host) << dos;
    for (const auto& [dos, host] : during)
        EXPECT_EQ(after[dos], host) << dos;
}

TEST_F(dos_listing_drop, a_search_resumed_over_a_dropped_listing_neither_skips_nor_repeats) {
    const std::vector<std::string> all = names_of(find_all("C:\\BIG\\*.*", 0x06));
    ASSERT_EQ(all.size(), tricky_names.size());
    for (std::size_t stop = 1; stop < all.size(); stop += 3) {
        dos_find_record record{};
        void* old = dos_get_dta();
        dos_set_dta(&record);
        std::vector<std::string> seen;
        dos_result r = dos_find_first("C:\\BIG\\*.*", 0x06);
        for (; !r.carry; r = dos_find_next()) {
            seen.push_back(record.name);
            if (seen.size() == stop) break;
        }
        dos_set_dta(old);
        work_elsewhere();
        // A name that came meanwhile may show; none that was there before
        // may be missed or shown twice.
        write_host_file(c / "big" / "a newcomer first in order", "n");
        dos_set_dta(&record);
        for (r = dos_find_next(); !r.carry; r = dos_find_next())
            seen.push_back(record.name);
        dos_set_dta(old);
        fs::remove(c / "big" / "a newcomer first in order");
        std::vector<std::string> known;
        for (const std::string& name : seen)
            if (std::find(all.begin(), all.end(), name) != all.end()) known.push_back(name);
        EXPECT_EQ(known, all) << "stopped after " << stop;
    }
}

TEST_F(dos_listing_drop, an_open_file_and_the_last_search_outlive_a_drop) {
    // A copy keeps the host name of the source it holds open, and a tree
    // copy the one of the directory its last search returned, though
    // their listings were dropped since.
    fs::create_directories(c / "big" / "Long Directory Name");
    fs::create_directories(c / "out");
    dos_result source = dos_open("C:\\BIG\\QUARTE~1.PDF", 0);
    ASSERT_FALSE(source.carry);
    dos_find_record record{};
    void* old = dos_get_dta();
    dos_set_dta(&record);
    ASSERT_FALSE(dos_find_first("C:\\BIG\\LONGDI~1", 0x10).carry);
    dos_set_dta(old);
    work_elsewhere(false);
    EXPECT_FALSE(dos_make_dir("C:\\OUT\\LONGDI~1").carry);
    EXPECT_TRUE(fs::is_directory(c / "out" / "Long Directory Name"));
    work_elsewhere(false);
    dos_result copy = dos_create("C:\\OUT\\QUARTE~1.PDF", 0);
    ASSERT_FALSE(copy.carry);
    (void)dos_close(copy.ax);
    (void)dos_close(source.ax);
    EXPECT_TRUE(fs::exists(c / "out" / "Quarterly Notes.pdf")) << "the copy lost the source's host name";
}

// The remnant against a listing that was never dropped: the same
// operations on both must leave the same entries, names and presence,
// including the names given after the drop.
struct twin_case {
    const char* what;
    std::vector<std::string> first_read;
    std::vector<std::string> removed;
    std::vector<std::string> added_later;
};

class listing_remnant : public ::testing::TestWithParam<twin_case> {};

std::vector<std::string> described(const hd::directory_listing& listing) {
    std::vector<std::string> out;
    for (const hd::listing_entry& e : listing.entries)
        out.push_back(std::string(listing.host_name(e)) + " = " + std::string(listing.dos_name(e).view()) +
                      (e.present ? "" : " (gone)"));
    return out;
}

TEST_P(listing_remnant, comes_back_as_the_listing_it_was) {
    const twin_case& c = GetParam();
    hd::directory_listing kept = hd::make_listing(c.first_read);
    hd::directory_listing dropped = hd::make_listing(c.first_read);
    for (const std::string& name : c.removed) {
        kept.remove(name);
        dropped.remove(name);
    }
    // A name carried from a copy source: given as wanted.
    hd::short_name carried{"CARRIED.TXT", 11};
    ASSERT_GE(kept.add_as("carried from elsewhere.txt", carried), 0);
    ASSERT_GE(dropped.add_as("carried from elsewhere.txt", carried), 0);
    dropped.drop();
    EXPECT_TRUE(dropped.entries.empty());
    dropped.restore();
    EXPECT_EQ(described(dropped), described(kept));
    for (const std::string& name : c.added_later) {
        kept.add(name);
        dropped.add(name);
    }
    EXPECT_EQ(described(dropped), described(kept));
    for (const hd::listing_entry& e : kept.entries) {
        std::string dos(kept.dos_name(e).view());
        if (dos.empty()) continue;
        EXPECT_EQ(dropped.given_dos(dos), kept.given_dos(dos)) << dos;
        EXPECT_EQ(dropped.given_host(kept.host_name(e)), kept.given_host(kept.host_name(e)));
    }
}

// Names of every length up to the longest a host allows, enough of them to
// fill several of the blocks the names are kept in: each comes back whole,
// is found by its host name and its DOS name, before a drop and after.
TEST(listing_names, names_across_many_blocks_stay_whole_and_found) {
    std::vector<std::string> names;
    for (int i = 0; names.size() < 3000; ++i) {
        std::string name = "n" + std::to_string(i) + ".";
        name.append(static_cast<std::size_t>(i * 37 % 250), static_cast<char>('a' + i % 26));
        names.push_back(name.substr(0, 255));
    }
    hd::directory_listing listing = hd::make_listing(names);
    auto check = [&](const char* when) {
        ASSERT_EQ(listing.entries.size(), names.size()) << when;
        std::set<std::string> seen;
        for (const hd::listing_entry& e : listing.entries) {
            std::string host(listing.host_name(e));
            EXPECT_TRUE(seen.insert(host).second) << when << ": " << host;
            long index = listing.given_host(host);
            ASSERT_GE(index, 0) << when << ": " << host;
            EXPECT_EQ(&listing.entries[static_cast<std::size_t>(index)], &e) << when;
            std::string dos(listing.dos_name(e).view());
            EXPECT_EQ(listing.given_dos(dos), index) << when << ": " << dos;
        }
        EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.end())) << when;
    };
    check("as read");
    const std::vector<std::string> before = described(listing);
    listing.drop();
    listing.restore();
    check("brought back");
    EXPECT_EQ(described(listing), before);
}

std::vector<std::string> one_stem(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("A long file name number " + std::to_string(i) + ".text");
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    cases, listing_remnant,
    ::testing::Values(twin_case{"case twins and one stem",
                                tricky_names,
                                {"quarterly report 2025.pdf", "readme.txt"},
                                {"readme.txt", "Readme.TXT", "Quarterly Again.pdf",
                                 "quarterly report 2025.pdf"}},
                      twin_case{"a counter past two",
                                one_stem(30),
                                {"A long file name number 3.text"},
                                {"A long file name number 3.text", "A long file name number 99.text"}},
                      twin_case{"names a code page cannot show",
                                {"caf\xc3\xa9.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt", "ok.txt"},
                                {"ok.txt"},
                                {"ok.txt", "caf\xc3\xa8.txt"}},
                      twin_case{"empty", {}, {}, {"new name here.txt"}}),
    [](const ::testing::TestParamInfo<twin_case>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
