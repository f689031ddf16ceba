// The file commands that the fault suites put under fire, as the user
// gives them on the test machine, over one sandbox of two drives: what
// each asks, what finishing it leaves on disk, and what the user asked it
// to replace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "copy_scenario.h"
#include "fault_sandbox.h"

namespace fault_commands {

using namespace copy_scenario;

// A command as the user gives it up to its last question; the key that
// answers that question and sets it to work; whether it is done; the
// files of the drives (paths below the scratch directory) the user asked
// to replace, move or delete. Every other file of the drives must stay.
struct command {
    const char* what;
    std::function<void()> keys;
    uint16_t go;
    std::function<bool(const scratch_directory&)> done;
    std::vector<std::string> replaced;
};

inline bool same_file(const scratch_directory& scratch, const std::string& a, const std::string& b) {
    return fs::exists(scratch.at(b)) && read_file(scratch.at(a)) == read_file(scratch.at(b));
}

inline void sandbox(const scratch_directory& scratch) {
    lay_out_fault_sandbox(scratch);
}

// The texts of the error popups the last answer_until_done closed.
inline std::vector<std::string> popups;
inline std::string popup_text() {
    for (int row = 1; row < machine::rows(); ++row)
        if (machine::row_text(row).find("Hit any Key !") != std::string::npos)
            return trimmed(machine::row_text(row - 1));
    return "";
}

// Every question and popup of the command answered: a namesake replaced,
// questions yes, popups acknowledged. True when an error popup came up.
inline bool answer_until_done() {
    popups.clear();
    for (int i = 0; i < 40; ++i) {
        if (screen_shows("File with Same Name Exists")) {
            press_and_wait(down);
            press_and_wait(down);
            press_and_wait(enter);
        } else if (screen_shows("Hit any Key !")) {
            popups.push_back(popup_text());
            press_and_wait(' ');
        } else if (screen_shows("Input desired Number")) {
            press_and_wait(enter);
        } else if (screen_shows("[Delete] Marked Files")) {
            press_and_wait('n');  // the parts of a join stay
        } else if (screen_shows("(y/n)")) {
            press_and_wait('y');
        } else {
            return !popups.empty();
        }
    }
    ADD_FAILURE() << "the command kept asking" << screen_dump();
    return !popups.empty();
}

// Whether the one popup named one of texts.
inline bool one_popup_naming(const std::vector<std::string>& texts) {
    if (popups.size() != 1) return false;
    for (const std::string& text : texts)
        if (popups[0].find(text) != std::string::npos) return true;
    return false;
}

// Esc until the program has quit; true when it ended as a quit does.
inline bool quits_on_esc() {
    for (int i = 0; i < 20 && !machine::ended(); ++i)
        press_and_wait(esc);
    return machine::ended() && machine::exit_code() == 1;
}

inline const command copy_of_marked_files = {
    "copy of marked files",
    [] {
        mark("A.TXT");
        mark("B.TXT");
        mark("BIG.BIN");
        type_destination("D:\\DST");
    },
    enter,
    [](const scratch_directory& s) {
        return same_file(s, "c/src/a.txt", "d/dst/a.txt") && same_file(s, "c/src/b.txt", "d/dst/b.txt") &&
               same_file(s, "c/src/big.bin", "d/dst/big.bin");
    },
    {"d/dst/b.txt"},
};

inline const command tree_copy = {
    "tree copy",
    [] {
        bar_onto("TREE");
        type_destination("D:\\TREE");
    },
    enter,
    [](const scratch_directory& s) {
        return same_file(s, "c/src/tree/x.txt", "d/tree/x.txt") &&
               same_file(s, "c/src/tree/sub/y.txt", "d/tree/sub/y.txt");
    },
    {},
};

inline const command binary_join = {
    "join of marked files",
    [] {
        mark("A.TXT");
        mark("BIG.BIN");
        type_destination("D:\\DST\\ALL.BIN", key::f2);
    },
    enter,
    [](const scratch_directory& s) {
        return read_file(s.at("d/dst/all.bin")) ==
               read_file(s.at("c/src/a.txt")) + read_file(s.at("c/src/big.bin"));
    },
    {},
};

inline const command split_by_size = {
    "split by size",
    [] {
        bar_onto("BIG.BIN");
        type_destination("D:\\DST", key::f4);
    },
    enter,
    [](const scratch_directory& s) { return same_file(s, "c/src/big.bin", "d/dst/big.000"); },
    {},
};

inline const command delete_of_marked_files = {
    "delete of marked files",
    [] {
        mark("A.TXT");
        mark("B.TXT");
        press_and_wait('d');
    },
    'y',
    [](const scratch_directory& s) {
        return !fs::exists(s.at("c/src/a.txt")) && !fs::exists(s.at("c/src/b.txt"));
    },
    {"c/src/a.txt", "c/src/b.txt"},
};

inline const command rename_of_a_file = {
    "rename",
    [] {
        bar_onto("A.TXT");
        type_destination("Z.TXT", 'r');
    },
    enter,
    [](const scratch_directory& s) {
        return !fs::exists(s.at("c/src/a.txt")) && read_file(s.at("c/src/z.txt")) == "alpha\n";
    },
    {"c/src/a.txt"},
};

inline machine::options drives_of(const scratch_directory& scratch, const std::string& d_flags = "") {
    machine::options o;
    o.drives = "C=" + scratch.at("c") + ";D=" + scratch.at("d") + d_flags;
    o.start_directory = scratch.at("c/src");
    return o;
}

}  // namespace fault_commands
