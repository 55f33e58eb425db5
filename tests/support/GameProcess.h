#pragma once
// The built game (GAME_BINARY) as a real process, for what only whole processes show: exit
// statuses, what reaches stderr, two copies at once.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Starts the game with `args` (after the program's name); stdout goes nowhere, stderr to
// `errFile` (nowhere when empty); `env` adds NAME=VALUE entries to this process's environment.
inline pid_t StartGame(const std::vector<std::string>& args, const std::string& errFile = {},
                       const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The exit status of a started game; -1 when it did not start or did not exit by itself.
inline int WaitGame(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunGame(const std::vector<std::string>& args, const std::string& errFile = {},
                   const std::vector<std::string>& env = {}) {
    return WaitGame(StartGame(args, errFile, env));
}

}  // namespace testing_support
