// Whole processes timed from outside; see SpawnedRun.h.
#include "SpawnedRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

extern char** environ;

namespace {

// This program's own executable, for a child that is this program again:
// the starter would take "/proc/self/exe" for itself.
std::string ThisProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

// Starts starter with args in dir, its own standard output discarded (and
// its standard input the file input, unless that is empty), and waits for
// it; true when it exited with status 0.
bool RunStarter(const std::vector<std::string>& args, const std::string& dir, const std::string& input) {
    std::vector<char*> words;
    for (const std::string& a : args) words.push_back(const_cast<char*>(a.c_str()));
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the work directory, which the child inherits: tools write files of
    // their own where they run (GMT its gmt.history).
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        std::fprintf(stderr, "cannot start the starter %s: %s\n", words[0], std::strerror(started));
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string SpawnedRun::StarterBesideThisProgram() {
    const std::string self = ThisProgram();
    return self.empty() ? self : (std::filesystem::path(self).parent_path() / "measure_run").string();
}

SpawnedRun SpawnedRun::Run(const std::vector<std::string>& argv, const std::string& dir, bool keepOutput) {
    return RunThrough(StarterBesideThisProgram(), argv, dir, keepOutput);
}

SpawnedRun SpawnedRun::RunThrough(const std::string& starter, const std::vector<std::string>& argv,
                                  const std::string& dir, bool keepOutput, const std::string& input) {
    SpawnedRun run;
    if (argv.empty()) return run;
    std::string program = argv[0];
    if (program == "/proc/self/exe") program = ThisProgram();
    const std::string reportPath = dir + "/spawned_report.txt";
    const std::string outPath = keepOutput ? dir + "/spawned_output.txt" : "/dev/null";
    std::vector<std::string> args{starter, reportPath, outPath, program};
    args.insert(args.end(), argv.begin() + 1, argv.end());
    std::remove(reportPath.c_str());
    const bool started = !starter.empty() && !program.empty() && RunStarter(args, dir, input);
    double seconds = -1;
    long peakKiB = -1, treeKiB = 0;
    int status = -1;
    const bool reported = ReadReport(reportPath, program, seconds, peakKiB, status, &treeKiB);
    std::remove(reportPath.c_str());
    if (!started || !reported) {
        std::fprintf(stderr, "%s: not run through the starter %s\n", argv[0].c_str(),
                     starter.empty() ? "(none found)" : starter.c_str());
        return run;
    }
    run.seconds = seconds;
    run.peakMiB = peakKiB / 1024.0;
    run.treePeakMiB = treeKiB / 1024.0;
    run.ok = status == 0;
    if (keepOutput) {
        std::ifstream in(outPath);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        std::remove(outPath.c_str());
    }
    if (!run.ok) std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
    return run;
}

bool SpawnedRun::ReadReport(const std::string& path, const std::string& program, double& seconds, long& peakKiB,
                            int& status, long* treeKiB) {
    FILE* report = std::fopen(path.c_str(), "r");
    if (!report) return false;
    long tree = 0;
    const int fields = std::fscanf(report, "%lf %ld %d %ld", &seconds, &peakKiB, &status, &tree);
    std::fclose(report);
    // A report without the tree's figure (an older starter's) gives 0.
    if (fields < 3) return false;
    if (fields < 4) tree = 0;
    if (treeKiB) *treeKiB = tree;
    // A day and a terabyte bound what any benchmark here runs.
    if (std::isfinite(seconds) && seconds >= 0 && seconds < 86400 && peakKiB >= 0 && peakKiB < (1L << 30) &&
        tree >= 0 && tree < (1L << 30))
        return true;
    if (!program.empty())
        std::fprintf(stderr, "%s: the starter's report is out of range (%g s, %ld KiB)\n", program.c_str(), seconds,
                     peakKiB);
    return false;
}

SpawnedRun SpawnedRun::Best(int n, const std::vector<std::string>& argv, const std::string& dir) {
    SpawnedRun best;
    for (int i = 0; i < n; ++i) {
        SpawnedRun r = Run(argv, dir);
        if (!r.ok) return r;
        if (i == 0 || r.seconds < best.seconds) best = r;
    }
    return best;
}

namespace {

// The field of /proc/PID/status in KiB; 0 when it cannot be read.
long StatusKiB(const std::string& pid, const char* field) {
    FILE* f = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
    if (!f) return 0;
    char line[256];
    long value = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::atol(line + n + 1);
    std::fclose(f);
    return value;
}

// Adds the field of every child of pid (each of its threads' children) and
// of their children, to a depth of 8.
long ChildrenKiB(const std::string& pid, const char* field, int depth) {
    if (depth > 8) return 0;
    long sum = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
        std::ifstream children(task.path() / "children");
        std::string child;
        while (children >> child) sum += StatusKiB(child, field) + ChildrenKiB(child, field, depth + 1);
    }
    return sum;
}

}  // namespace

long DescendantsStatusKiB(const char* field) { return ChildrenKiB(std::to_string(getpid()), field, 0); }

long OwnStatusKiB(const char* field) { return StatusKiB("self", field); }
