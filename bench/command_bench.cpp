// The file commands as a user meets them: the built TORV.EXE in a
// pseudo-terminal of 80 x 25 over a sandbox of drives, the keys typed as a
// user types them, timed from the key that starts the work to the moment
// the program waits for the next key with the screen that ends it drawn.
// The pauses and beeps that the commands make on purpose (a beep and a
// pause after a copy, a pause for each directory made) are counted from
// the program's own sleeps and given apart from the work; the sleeps are
// answered at once, so the run does not sit through them (see
// supervised_program.h). The Linux tools that do the same job run in the
// same rounds, in turns with TORV, on the same file system, with the page
// cache warm on both sides.
//
// Usage: bench_command_bench DIRECTORY RUNS CASE... (TORV.EXE from the build,
// or from the environment variable TORV_EXE)
// Cases: copy (1 GiB, verify off), verify (1 GiB, verify on), tree (10,000
// files in 100 directories), size (tree size of 10,000 and of 100,000
// files), many (1,000 files into a directory of 100,000), split (1 GiB into
// pieces of 100 MiB), cat (100 files of 10 MiB joined); and the big ones,
// for memory more than time: bigsize (tree size of 1,000,000 files in
// 1,000 directories), bigtree (tree copy of 200,000 files in 1,000
// directories).
// Prints one line a figure and round, with TORV's peak resident memory
// when the work ended:
//   FIGURE torv work=S paused=S waits=N beeps=N peak_kib=N
//   FIGURE tool NAME S
// and first the cost of one counted wait: "counted wait overhead=S".
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "supervised_program.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr uint64_t mib = 1048576;

// The keys as a terminal sends them without the kitty protocol.
constexpr std::string_view enter = "\r", down = "\x1b[B", right = "\x1b[C", end_key = "\x1b[F", f2 = "\x1bOQ",
                           f4 = "\x1bOS", backspace = "\x7f";

double seconds_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string torv_program() {
    const char* given = std::getenv("TORV_EXE");
    return given != nullptr ? given : TORV_EXE_PATH;
}

// --- fixtures -----------------------------------------------------------

void write_file(const fs::path& path, uint64_t bytes) {
    static std::vector<char> block = [] {
        std::vector<char> b(mib);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(i * 7 + i / 4093);
        return b;
    }();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    for (uint64_t done = 0; done < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(block.size(), bytes - done));
        if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
        done += n;
    }
    close(fd);
}

void small_file(const fs::path& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (!text.empty() && write(fd, text.data(), text.size()) < 0) {
    }
    close(fd);
}

std::string numbered(const char* prefix, int i, const char* suffix = "") {
    char name[64];
    std::snprintf(name, sizeof name, "%s%d%s", prefix, i, suffix);
    return name;
}

// Directory number d of files_each small files below top.
void small_file_directory(const fs::path& top, int d, int files_each, bool empty) {
    const fs::path dir = top / numbered("d", d);
    fs::create_directories(dir);
    for (int f = 0; f < files_each; ++f)
        small_file(dir / numbered("f", f, ".txt"), empty ? "" : numbered("file ", d * files_each + f, "\n"));
}

// directories of files_each small files below top; empty ones where only
// their entries count (a tree size walks the same entries either way, and
// files without data blocks are removed in a moment).
void small_file_tree(const fs::path& top, int directories, int files_each, bool empty = false) {
    for (int d = 0; d < directories; ++d)
        small_file_directory(top, d, files_each, empty);
}

// The same, the directories made by several threads: a million files
// take a while one by one.
void big_file_tree(const fs::path& top, int directories, int files_each, bool empty) {
    constexpr int makers = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < makers; ++t)
        threads.emplace_back([=] {
            for (int d = t; d < directories; d += makers)
                small_file_directory(top, d, files_each, empty);
        });
    for (std::thread& thread : threads)
        thread.join();
}

std::size_t files_below(const fs::path& top) {
    std::size_t count = 0;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(top, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_regular_file()) ++count;
    return count;
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// --- the tools ----------------------------------------------------------

// The seconds a child process took to run body (which ends it by _exit,
// code 0 for success) under the filter TORV runs under, so that its
// system calls cost what TORV's do; -1 when it failed.
template <class Body>
double timed_child(Body body) {
    const auto start = clock_type::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!install_measuring_filter()) _exit(126);
        body();
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    const double seconds = seconds_between(start, clock_type::now());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The seconds a program took from its start to its end, -1 when it failed.
double timed_run(const std::vector<std::string>& arguments, const fs::path& output = {}) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return timed_child([&] {
        const int out = output.empty() ? open("/dev/null", O_WRONLY)
                                       : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1);
        execvp(argv[0], argv.data());
    });
}

bool installed(const char* tool) {
    const std::string test = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(test.c_str()) == 0;
}

// The floor of a copy through user memory: a plain loop of 32 KiB reads
// and writes, timed as the tools are.
double read_write_loop(const fs::path& from, const fs::path& to) {
    return timed_child([&] {
        const int in = open(from.c_str(), O_RDONLY);
        const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        static char block[32768];
        bool ok = in >= 0 && out >= 0;
        for (ssize_t n; ok && (n = read(in, block, sizeof block)) > 0;)
            ok = write(out, block, static_cast<std::size_t>(n)) == n;
        _exit(ok ? 0 : 1);
    });
}

void tool_line(const char* figure, const char* tool, double seconds) {
    std::printf("%s tool %s %.4f\n", figure, tool, seconds);
}

// --- TORV in its terminal ----------------------------------------------

struct sandbox {
    fs::path home;
    std::string drives;  // TORV_DRIVES
};

class torv_session {
public:
    torv_session(const sandbox& box, const fs::path& start) : program_(80, 25) {
        started_ = program_.start(torv_program(), start.string(),
                                  {{"TORV_DRIVES", box.drives},
                                   {"TERM", "xterm-256color"},
                                   {"COLORTERM", ""},
                                   {"HOME", box.home.string()}}) &&
                   program_.wait_until_held() && shows("Marked Files:");
    }
    ~torv_session() { program_.end(); }

    bool started() const { return started_; }
    bool press(std::string_view keys) {
        program_.go_on(keys);
        return program_.wait_until_held() && settle();
    }
    // The panel and popups below the clock's row, which changes by itself.
    std::string below_the_clock() const {
        const std::string all = program_.screen();
        return all.substr(std::min(all.size(), all.find('\n') + 1));
    }
    // Until a wait for a key is one the program stays in: a wait it only
    // passed through (and a prompt that opens after it empties the
    // type-ahead) would lose the next key.
    bool settle() {
        for (int i = 0; i < 20; ++i) {
            const std::string before = below_the_clock();
            program_.time_out();
            if (!program_.wait_until_held()) return false;
            if (below_the_clock() == before) return true;
        }
        return true;
    }
    // Presses keys until the screen shows text, a few times at most: a key
    // that arrives while the program is still settling after its start can
    // be emptied from the type-ahead with the rest.
    bool press_until(std::string_view keys, std::string_view text) {
        for (int i = 0; i < 3; ++i)
            if (press(keys) && shows(text)) return true;
        return false;
    }
    bool shows(std::string_view text) const { return program_.screen().find(text) != std::string::npos; }
    // The program's peak resident memory so far, -1 when it cannot be read.
    long peak_kib() const {
        std::ifstream status("/proc/" + std::to_string(program_.pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return -1;
    }
    // Where keys did not lead where they should: the screen, for whoever
    // runs the benchmark.
    void keys_failed(const char* figure) const {
        std::printf("%s torv failed: keys\n", figure);
        std::fprintf(stderr, "%s: the keys did not lead through; the screen:\n%s", figure,
                     program_.screen().c_str());
    }
    // The line above the list that names the entry under the bar.
    std::string file_line() const {
        for (int r = 0; r < 25; ++r) {
            const std::string row = program_.row(r);
            const std::size_t at = row.find("File:  ");
            if (at != std::string::npos) return row.substr(at + 7);
        }
        return "";
    }
    bool bar_onto(const std::string& shown) {
        for (int i = 0; i < 60; ++i) {
            if (file_line().rfind(shown, 0) == 0) return true;
            if (!press(down)) return false;
        }
        return false;
    }
    // The work from the key that starts it to the program's next wait for
    // a key; printed as a round of figure when whole says it was all done.
    template <class Whole>
    void time_work(const char* figure, std::string_view start_key, Whole whole) {
        const auto before = program_.counted();
        const int bells = program_.bells();
        const auto start = program_.go_on(start_key);
        // The end is the first wait after which the screen stays as it is;
        // the time the program was held in waits it only passed through
        // is not its own.
        double held_on_the_way = 0;
        clock_type::time_point end;
        for (bool ended = false; !ended;) {
            if (!program_.wait_until_held(600)) {
                std::printf("%s torv failed: no end\n", figure);
                return;
            }
            end = program_.held_since();
            const std::string screen = below_the_clock();
            const auto let_go = program_.time_out();
            if (!program_.wait_until_held(600)) {
                std::printf("%s torv failed: no end\n", figure);
                return;
            }
            ended = below_the_clock() == screen;
            if (!ended) held_on_the_way += seconds_between(end, let_go);
        }
        const double window = seconds_between(start, end) - held_on_the_way;
        const auto after = program_.counted();
        const long waits = after.count - before.count;
        if (!whole()) {
            std::printf("%s torv failed: not all done\n", figure);
            std::fprintf(stderr, "%s: not all done where the program waited; the screen:\n%s", figure,
                         program_.screen().c_str());
            return;
        }
        const double work = std::max(0.0, window - static_cast<double>(waits) * wait_overhead);
        std::printf("%s torv work=%.4f paused=%.3f waits=%ld beeps=%d peak_kib=%ld\n", figure, work,
                    after.asked_seconds - before.asked_seconds, waits, program_.bells() - bells, peak_kib());
    }

    // What one counted sleep costs the program: the supervisor's answer,
    // which the work figures leave out.
    static double wait_overhead;

private:
    supervised_program program_;
    bool started_ = false;
};

double torv_session::wait_overhead = 0;

double measure_wait_overhead() {
    constexpr int sleeps = 2000;
    supervised_program probe(80, 25);
    if (!probe.start_body([] {
            const auto start = clock_type::now();
            for (int i = 0; i < sleeps; ++i) {
                timespec tick = {0, 16'384'000};
                nanosleep(&tick, nullptr);
            }
            std::printf("took=%.9f\n", seconds_between(start, clock_type::now()));
            std::fflush(stdout);
            _exit(0);
        }))
        return 0;
    probe.end({}, 20);
    const std::size_t at = probe.output().find("took=");
    return at == std::string::npos ? 0 : std::atof(probe.output().c_str() + at + 5) / sleeps;
}

// Turns the copy's read-back off in the running program (the settings
// menu: Verify Copy, NO, Enter).
bool verify_off(torv_session& torv) {
    return torv.press("a") && torv.press(right) && torv.press(enter);
}

// --- the cases ------------------------------------------------------------

struct work_area {
    fs::path root;
    sandbox box;
    fs::path c, d;
};

work_area make_area(const fs::path& root, const char* name) {
    work_area a;
    a.root = root / name;
    a.c = a.root / "c";
    a.d = a.root / "d";
    a.box.home = a.root / "home";
    fs::create_directories(a.c);
    fs::create_directories(a.d);
    fs::create_directories(a.box.home);
    a.box.drives = "C=" + a.c.string() + ";D=" + a.d.string();
    return a;
}

void copy_big_file(const work_area& a, int runs, bool verify) {
    const char* figure = verify ? "copy_verify" : "copy";
    for (int round = 0; round < runs; ++round) {
        fs::create_directories(a.d / "out");
        {
            torv_session torv(a.box, a.c);
            if (!torv.started() || (!verify && !verify_off(torv)) || !torv.bar_onto("BIG     .BIN") ||
                !torv.press("c") || !torv.press("D:\\OUT") || !torv.press(enter)) {
                torv.keys_failed(figure);
            } else {
                torv.time_work(figure, enter, [&] {
                    std::error_code e;
                    return fs::file_size(a.d / "out" / "big.bin", e) == 1024 * mib;
                });
            }
        }
        remove_quietly(a.d / "out");
        fs::create_directories(a.d / "cp");
        tool_line(figure, "cp", timed_run({"cp", (a.c / "big.bin").string(), (a.d / "cp").string()}));
        remove_quietly(a.d / "cp");
        if (!verify) {
            tool_line(figure, "loop", read_write_loop(a.c / "big.bin", a.d / "loop.bin"));
            remove_quietly(a.d / "loop.bin");
        }
    }
}

void make_tree_copy(const work_area& a) {
    small_file_tree(a.c / "src" / "t", 100, 100);
}

void tree_copy(const work_area& a, int runs, const char* figure, std::size_t files) {
    const bool rsync = installed("rsync");
    for (int round = 0; round < runs; ++round) {
        {
            torv_session torv(a.box, a.c / "src");
            if (!torv.started() || !torv.bar_onto("T  ") || !torv.press("c") || !torv.press("D:\\TREE") ||
                !torv.press(enter)) {
                torv.keys_failed(figure);
            } else {
                torv.time_work(figure, enter, [&] { return files_below(a.d / "tree") == files; });
            }
        }
        remove_quietly(a.d / "tree");
        tool_line(figure, "cp_-a",
                  timed_run({"cp", "-a", (a.c / "src" / "t").string(), (a.d / "cp").string()}));
        remove_quietly(a.d / "cp");
        if (rsync) {
            tool_line(figure, "rsync_-a",
                      timed_run({"rsync", "-a", (a.c / "src" / "t").string() + "/", (a.d / "rs").string()}));
            remove_quietly(a.d / "rs");
        }
    }
}

void tree_size(const work_area& a, int runs, const char* figure) {
    for (int round = 0; round < runs; ++round) {
        {
            torv_session torv(a.box, a.c);
            if (!torv.started() || !torv.bar_onto("T  ")) {
                torv.keys_failed(figure);
            } else {
                torv.time_work(figure, "S", [&] { return torv.shows("bytes"); });
            }
        }
        tool_line(figure, "du_-s", timed_run({"du", "-s", (a.c / "t").string()}));
    }
}

void make_big_directory(const work_area& a) {
    fs::create_directories(a.c / "src");
    fs::create_directories(a.c / "dst");
    for (int i = 0; i < 1000; ++i)
        small_file(a.c / "src" / numbered("n", i, ".txt"), numbered("", i, "\n"));
    for (int i = 0; i < 100000; ++i)
        small_file(a.c / "dst" / numbered("e", i, ".dat"), "");
}

void into_a_big_directory(const work_area& a, int runs) {
    std::vector<std::string> sources;
    for (int i = 0; i < 1000; ++i)
        sources.push_back((a.c / "src" / numbered("n", i, ".txt")).string());
    for (int round = 0; round < runs; ++round) {
        {
            torv_session torv(a.box, a.c / "src");
            if (!torv.started() || !torv.press_until(end_key, "Marked Files:1,000") || !torv.press("c") ||
                !torv.press("C:\\DST") || !torv.press(enter)) {
                torv.keys_failed("many");
            } else {
                torv.time_work("many", enter, [&] { return fs::exists(a.c / "dst" / "n999.txt"); });
            }
        }
        for (int i = 0; i < 1000; ++i)
            fs::remove(a.c / "dst" / numbered("n", i, ".txt"));
        // cp into the same directory of 100,000, TORV's copies removed.
        std::vector<std::string> cp = {"cp"};
        cp.insert(cp.end(), sources.begin(), sources.end());
        cp.push_back((a.c / "dst").string());
        tool_line("many", "cp", timed_run(cp));
        for (int i = 0; i < 1000; ++i)
            fs::remove(a.c / "dst" / numbered("n", i, ".txt"));
    }
}

void split_big_file(const work_area& a, int runs) {
    for (int round = 0; round < runs; ++round) {
        fs::create_directories(a.d / "split");
        {
            torv_session torv(a.box, a.c);
            // 102,400 KiB pieces, typed over the default number.
            if (!torv.started() || !torv.bar_onto("BIG     .BIN") || !torv.press(f4) ||
                !torv.press("D:\\SPLIT") || !torv.press(enter) || !torv.press(enter) ||
                !torv.shows("Input desired Number") ||
                !torv.press(std::string(backspace) + std::string(backspace) + std::string(backspace) +
                            "102400")) {
                torv.keys_failed("split");
            } else {
                torv.time_work("split", enter, [&] {
                    std::error_code e;
                    return fs::file_size(a.d / "split" / "big.010", e) == 24 * mib;
                });
            }
        }
        remove_quietly(a.d / "split");
        fs::create_directories(a.d / "tool");
        tool_line("split", "split_-b",
                  timed_run({"split", "-b", "100M", (a.c / "big.bin").string(),
                             (a.d / "tool" / "piece.").string()}));
        remove_quietly(a.d / "tool");
    }
}

void make_catenation(const work_area& a) {
    for (int n = 0; n < 100; ++n)
        write_file(a.c / numbered("part", n, ".bin"), 10 * mib);
}

void catenation(const work_area& a, int runs) {
    std::vector<std::string> cat = {"cat"};
    for (int n = 0; n < 100; ++n)
        cat.push_back((a.c / numbered("part", n, ".bin")).string());
    for (int round = 0; round < runs; ++round) {
        {
            torv_session torv(a.box, a.c);
            // The work ends where the program offers to delete the sources
            // (declined).
            if (!torv.started() || !torv.press_until(end_key, "Marked Files:  100") || !torv.press(f2) ||
                !torv.press("D:\\ALL.BIN") || !torv.press(enter) || !torv.shows("OK (y/n)")) {
                torv.keys_failed("cat");
            } else {
                torv.time_work("cat", enter, [&] {
                    std::error_code e;
                    return fs::file_size(a.d / "all.bin", e) == 1000 * mib;
                });
                torv.press("n");
            }
        }
        remove_quietly(a.d / "all.bin");
        tool_line("cat", "cat", timed_run(cat, a.d / "cat.bin"));
        remove_quietly(a.d / "cat.bin");
    }
}

// A case: its own sandbox, made beforehand, and its rounds.
struct bench_case {
    const char* name;
    const char* area;
    std::function<void(const work_area&)> make;
    std::function<void(const work_area&, int)> run;
};

void make_big_file(const work_area& a) {
    write_file(a.c / "big.bin", 1024 * mib);
}

// The copy, verify and split share one big file.
const bench_case all_cases[] = {
    {"copy", "big", make_big_file, [](const work_area& a, int runs) { copy_big_file(a, runs, false); }},
    {"verify", "big", make_big_file, [](const work_area& a, int runs) { copy_big_file(a, runs, true); }},
    {"split", "big", make_big_file, split_big_file},
    {"tree", "tree", make_tree_copy, [](const work_area& a, int runs) { tree_copy(a, runs, "tree", 10000); }},
    {"size", "size_10000", [](const work_area& a) { small_file_tree(a.c / "t", 100, 100, true); },
     [](const work_area& a, int runs) { tree_size(a, runs, "size_10000"); }},
    {"size", "size_100000", [](const work_area& a) { small_file_tree(a.c / "t", 100, 1000, true); },
     [](const work_area& a, int runs) { tree_size(a, runs, "size_100000"); }},
    {"many", "many", make_big_directory, into_a_big_directory},
    {"bigsize", "bigsize", [](const work_area& a) { big_file_tree(a.c / "t", 1000, 1000, true); },
     [](const work_area& a, int runs) { tree_size(a, runs, "size_1000000"); }},
    {"bigtree", "bigtree", [](const work_area& a) { big_file_tree(a.c / "src" / "t", 1000, 200, false); },
     [](const work_area& a, int runs) { tree_copy(a, runs, "tree_200000", 200000); }},
    {"cat", "cat", make_catenation, catenation},
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DIRECTORY RUNS CASE...\n", argv[0]);
        return 2;
    }
    const fs::path root = fs::path(argv[1]) / ("torv_command_bench_" + std::to_string(getpid()));
    const int runs = std::max(1, std::atoi(argv[2]));
    std::vector<std::string> cases(argv + 3, argv + argc);
    auto wanted = [&](const char* name) {
        return std::find(cases.begin(), cases.end(), name) != cases.end();
    };

    const auto began = clock_type::now();
    torv_session::wait_overhead = measure_wait_overhead();
    std::fprintf(stderr, "%6.1f s  a counted wait's cost measured\n",
                 seconds_between(began, clock_type::now()));
    std::printf("counted wait overhead=%.9f\n", torv_session::wait_overhead);

    // The sandboxes are made side by side (the making is no part of the
    // figures), then the cases run one after the other.
    std::vector<const bench_case*> chosen;
    std::vector<std::string> areas;
    for (const bench_case& c : all_cases)
        if (wanted(c.name)) chosen.push_back(&c);
    std::vector<std::thread> makers;
    for (const bench_case* c : chosen) {
        if (std::find(areas.begin(), areas.end(), c->area) != areas.end()) continue;
        areas.push_back(c->area);
        makers.emplace_back([&root, c] { c->make(make_area(root, c->area)); });
    }
    for (std::thread& maker : makers)
        maker.join();
    // Written out now: the kernel's write-back of gigabytes just made would
    // otherwise run under the first figures (the 1 GiB copy's), and under
    // whichever of them it reaches half a minute later.
    sync();
    std::fprintf(stderr, "%6.1f s  the sandboxes made\n", seconds_between(began, clock_type::now()));
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const bench_case* c = chosen[i];
        c->run(make_area(root, c->area), runs);
        std::fprintf(stderr, "%6.1f s  %s done\n", seconds_between(began, clock_type::now()), c->name);
        const bool used_later = std::any_of(chosen.begin() + static_cast<std::ptrdiff_t>(i) + 1, chosen.end(),
                                            [c](const bench_case* later) { return later->area == c->area; });
        if (!used_later) remove_quietly(root / c->area);
        std::fprintf(stderr, "%6.1f s  %s removed\n", seconds_between(began, clock_type::now()), c->area);
    }
    remove_quietly(root);
    std::fprintf(stderr, "%6.1f s  the sandboxes removed\n", seconds_between(began, clock_type::now()));
    return 0;
}
