/*
 * Starts the tolvan-cli executable in a child process and returns its exit code and printed text.
 * RunCli and RunCliWithInput both go through Run, which forks, sends the child's output to
 * temporary files, waits for the child to end and only then reads and deletes them.
 * RunCliWithInput first writes its input to a temporary file that becomes the child's standard
 * input.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tolvan::test {

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CliResult Run(const std::string& home, const std::vector<std::string>& args,
              const std::string& stdoutPath, const std::string& stdinPath) {
    std::vector<std::string> argv = {TOLVAN_CLI_EXE};
    if (!home.empty()) argv.insert(argv.end(), {"--home", home});
    argv.insert(argv.end(), args.begin(), args.end());

    // Output goes to files, so a chatty child can never block on a full pipe.
    char outPath[] = "/tmp/tolvan-cli-out-XXXXXX";
    char errPath[] = "/tmp/tolvan-cli-err-XXXXXX";
    int outFd = mkstemp(outPath);
    int errFd = mkstemp(errPath);
    CliResult result;
    pid_t pid = fork();
    if (pid == 0) {
        // There is no O_CREAT, so the path must exist already. The temporary file then stays
        // empty, and so does result.out.
        if (!stdoutPath.empty()) outFd = open(stdoutPath.c_str(), O_WRONLY);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (!stdinPath.empty()) {
            int inFd = open(stdinPath.c_str(), O_RDONLY);
            dup2(inFd, 0);
        }
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the caller sees 127.
        _exit(127);
    }
    int status = 0;
    // A failed fork or a child ended by a signal leaves exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    close(outFd);
    close(errFd);
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}

}  // namespace

CliResult RunCli(const std::string& home, const std::vector<std::string>& args,
                 const std::string& stdoutPath) {
    return Run(home, args, stdoutPath, {});
}

CliResult RunCliWithInput(const std::string& home, const std::vector<std::string>& args,
                          const std::string& input) {
    char inPath[] = "/tmp/tolvan-cli-in-XXXXXX";
    int inFd = mkstemp(inPath);
    std::size_t done = 0;
    // write may take only part of the input, so each round continues after the bytes already
    // written.
    while (inFd >= 0 && done < input.size()) {
        ssize_t w = write(inFd, input.data() + done, input.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    close(inFd);
    CliResult result = Run(home, args, {}, inPath);
    unlink(inPath);
    return result;
}

}  // namespace tolvan::test
