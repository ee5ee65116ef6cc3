/*
 * Forks, points the child's standard streams at /dev/null and two temporary files, and executes
 * the program. The parent polls until the child ends or the deadline passes, then turns the wait
 * status into one number and reads both files before the temporary folder goes.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <cstdlib>

#include "fixtures.h"

namespace lumbra::test {

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds) {
    TempDir tmp;
    // Files, unlike pipes, never fill up and block a child that prints a lot while the parent only
    // waits.
    const std::string outPath = tmp.file("stdout"), errPath = tmp.file("stderr");
    // Holds pointers into program and args, which outlive the call; execv needs the closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    ProcessResult r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        // The status 127 stands for a failed redirection as well as a failed execv.
        if (out < 0 || err < 0 || in < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // When the fork fails, status keeps its initial -1.
    if (pid < 0) return r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            // Collects the killed child, so that no zombie stays and status holds the signal; an
            // interrupted wait is tried again.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto o = ReadFile(outPath), e = ReadFile(errPath);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

}  // namespace lumbra::test
