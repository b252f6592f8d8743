// quarvelind-sixmatch: a hand run of many six-machine matches on this computer, each the
// host and five clients as headless match drivers behind delay proxies (50 ms each way,
// +-20 ms jitter, 2 % of writes held 200 ms). Prints, per match and in sum, whether all six
// ended with the same score table and the gaps between the host's and each client's shown
// positions. Judges nothing beyond counting: the exit status is 0 when every match ran.
//
//   quarvelind-sixmatch --folder DIR [--matches N] [--parallel J] [--length-s S]
//                       [--seed-base B] [--driver PATH]

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/sockets.h"
#include "tools/matchdriver/six_machine_match.h"

namespace {

// Settings of one run, preset for options that are left out; the folder alone has to be given.
struct HandRun {
    std::filesystem::path folder;
    std::filesystem::path driver;
    int matches = 50;
    int parallel = 2;
    int lengthS = 60;
    std::uint32_t seedBase = 1000;
};

// Takes the text only if all of it is a whole number from low to high: "12x", "+5" and an empty
// text fail, and `out` then keeps its old value.
bool number(std::string_view text, int low, int high, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

std::optional<HandRun> parse(int argc, char** argv) {
    HandRun run;
    std::error_code ec;
    // The driver is looked for beside this executable, whatever the working directory. If the link
    // cannot be read, the error code prevents a throw and the bare file name remains.
    run.driver = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "quarvelind-matchdriver";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view value = argv[i + 1];
        int seed = 0;
        bool ok = true;
        if (name == "--folder") run.folder = value;
        else if (name == "--driver") run.driver = value;
        else if (name == "--matches") ok = number(value, 1, 10000, run.matches);
        else if (name == "--parallel") ok = number(value, 1, 16, run.parallel);
        else if (name == "--length-s") ok = number(value, 1, 3600, run.lengthS);
        else if (name == "--seed-base") {
            ok = number(value, 0, 1000000, seed);
            run.seedBase = static_cast<std::uint32_t>(seed);
        } else ok = false;
        if (!ok) return std::nullopt;
    }
    // argc counts the program name, so whole pairs make it odd: `--folder d --matches` gives 4,
    // and the lone last name, which the loop does not reach, is refused here.
    if (argc % 2 == 0 || run.folder.empty()) return std::nullopt;
    return run;
}

// Nearest rank, rounded up: of 5 values the 50th percentile has rank (250 + 99) / 100 = 3, the
// third smallest, and the 90th has rank 5. Sorts its own copy, so the caller's order stays.
float percentile(std::vector<float> values, int percent) {
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end());
    const std::size_t rank = (values.size() * static_cast<std::size_t>(percent) + 99) / 100;
    return values[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    const auto run = parse(argc, argv);
    if (!run) {
        std::fprintf(stderr,
                     "usage: %s --folder DIR [--matches N] [--parallel J] [--length-s S] [--seed-base B] "
                     "[--driver PATH]\n",
                     argv[0]);
        return 2;
    }
    // The matches in all workers use the socket layer, so it starts before the first thread and
    // shuts down after the last join.
    if (!net::nlInit()) {
        std::fprintf(stderr, "the socket layer does not start\n");
        return 1;
    }
    std::mutex lock;
    std::atomic<int> next{0};
    int ran = 0;
    int equal = 0;
    std::vector<float> p95s;
    float largest = 0.0f;
    const auto worker = [&] {
        // The atomic counter hands an index to one worker only, and whichever worker is free takes
        // the next.
        for (int k = next++; k < run->matches; k = next++) {
            matchdriver::SixMachineOptions options;
            options.driver = run->driver;
            options.folder = run->folder / ("match" + std::to_string(k));
            options.lengthS = run->lengthS;
            // Steps of 7 keep the driver seeds of neighbouring matches apart: from base 1000,
            // match 0 uses 1000 to 1005 and match 1 uses 1007 to 1012.
            options.seed = run->seedBase + static_cast<std::uint32_t>(k) * 7u;
            matchdriver::SixMachineMatch match(options);
            std::string error;
            const bool started = match.start(error);
            const std::vector<int> statuses = started ? match.waitForAll(std::chrono::seconds(run->lengthS + 300))
                                                      : std::vector<int>{};
            // A match that did not start is judged too; its empty status list makes allEnded
            // false, which keeps it out of `equal`.
            const matchdriver::SixMachineOutcome outcome = matchdriver::judgeSixMachineMatch(match, statuses);
            // Taken once the match is over, so that matches can overlap, and held to the end of
            // the pass: it guards the totals and keeps one match's printed lines together.
            const std::lock_guard<std::mutex> hold(lock);
            ++ran;
            if (outcome.allEnded && outcome.scoresEqual) ++equal;
            std::printf("match %d (seed %u): %s, scores", k, options.seed,
                        !started                ? ("not started: " + error).c_str()
                        : outcome.scoresEqual && outcome.allEnded ? "equal on all six"
                                                                   : outcome.problem.c_str());
            for (const std::int32_t s : outcome.hostScores) std::printf(" %d", s);
            std::printf("\n");
            for (const auto& g : outcome.gaps) {
                std::printf("  client slot %d: p95 %.2f m, largest %.2f m\n", g.slot, static_cast<double>(g.p95M),
                            static_cast<double>(g.largestM));
                p95s.push_back(g.p95M);
                largest = std::max(largest, g.largestM);
            }
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < run->parallel; ++j) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();
    std::printf("%d matches: %d with equal scores on all six machines\n", ran, equal);
    // These are percentiles over the clients' own p95 values, at most five per match, not over
    // single position gaps; with no values they print as 0.
    std::printf("per-client p95 gap: median %.2f m, 90th percentile %.2f m, worst %.2f m (goal 1.5 m)\n",
                static_cast<double>(percentile(p95s, 50)), static_cast<double>(percentile(p95s, 90)),
                static_cast<double>(percentile(p95s, 100)));
    std::printf("largest gap of all: %.2f m (goal 8 m)\n", static_cast<double>(largest));
    net::nlShutdown();
    return 0;
}
