#include "run.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>
#include <utility>

extern char **environ;

namespace {

// What is kept of each stream; a run that writes more is not the program's.
constexpr size_t kept_bytes = 64 * 1024;

// A file descriptor of the checker's, closed when it goes.
struct Fd {
    int fd = -1;

    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset(int other = -1)
    {
        if (fd >= 0)
            close(fd);
        fd = other;
    }
};

// A pipe whose ends close on exec: only what the command is given as its
// streams reaches it. (The checker sets no flag with fcntl(), which glibc
// 2.28 and later would give a newer symbol version than the program needs.)
bool make_pipe(Fd &read_end, Fd &write_end, int flags = 0)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | flags) < 0)
        return false;
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    return true;
}

// A new file of the checker's own in TMPDIR, open for reading and writing,
// and its name in PATH.
int new_file(Bytes &path)
{
    const char *folder = getenv("TMPDIR");
    path.format("%s/hallo-check-XXXXXX", folder && *folder ? folder : "/tmp");
    path.text();
    return mkostemp(path.data, O_CLOEXEC);
}

// A file with no name: it is gone once it closes.
int temporary_file()
{
    Bytes path;
    int fd = new_file(path);
    if (fd >= 0)
        unlink(path.data);
    return fd;
}

// An empty file, open for reading only, as `< empty` gives it.
int empty_file()
{
    Bytes path;
    int written = new_file(path);
    if (written < 0)
        return -1;
    int fd = open(path.data, O_RDONLY | O_CLOEXEC);
    unlink(path.data);
    close(written);
    return fd;
}

// What the two processes of a case need, set up by the checker before it
// starts them: the session leader, which stands for the shell at a prompt,
// and the command, which it starts.
struct Setup {
    // The command's standard input, output and error; -1 for closed.
    int in = -1, out = -1, err = -1;
    // The terminal, in a terminal case.
    int tty = -1;
    // The leader says here the command's pid, then how it ended.
    int status_w = -1;
    // Where a step that fails says which, and why.
    int error_w = -1;
    // The leader waits here until the checker ends the case.
    int hold_r = -1;
    // Every descriptor of the case's, which the leader closes once the
    // command has its own.
    int fds[16];
    int fd_count = 0;
    Start start = Start::plain;
    const char *program = nullptr;
    char **argv = nullptr;
    char **envp = nullptr;
    const char *folder = nullptr;

    void add(int fd)
    {
        if (fd >= 0 && fd_count < 16)
            fds[fd_count++] = fd;
    }
};

enum Step { session, terminal, start, group, foreground, streams, folder, exec, steps };
const char *const step_words[steps] = {
    "cannot make a session for",
    "cannot give a terminal to",
    "cannot start a process for",
    "cannot make a process group for",
    "cannot give the terminal's foreground to",
    "cannot give its streams to",
    "cannot change into the folder of",
    "cannot run",
};
struct Failure {
    int step;
    int error;
};
struct Message {
    enum Kind : int { started, ended } kind;
    int value;
};

[[noreturn]] void fail(const Setup &setup, Step step)
{
    Failure failure{step, errno};
    ssize_t ignored = write(setup.error_w, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

// The processes of a case start with a raw clone of the checker, not with
// fork(): Debian 12's qemu-i386 hangs in the child of glibc 2.36's fork(),
// and a clone runs none of fork()'s handlers. Each runs on a stack of its
// own in its own copy of the checker's memory, and ends in exec or _exit.
alignas(16) char stacks[2][256 * 1024];

pid_t spawn(int (*main)(void *), Setup &setup, int which)
{
#if defined(__hppa__)
    // PA-RISC's stack grows upwards.
    void *stack = stacks[which];
#else
    void *stack = stacks[which] + sizeof stacks[which];
#endif
    return clone(main, stack, SIGCHLD, &setup);
}

// Marks every descriptor from FIRST on to close when the command starts.
void close_on_exec_from(int first)
{
#if defined(SYS_close_range)
    // CLOSE_RANGE_CLOEXEC, of Linux 5.11.
    if (syscall(SYS_close_range, first, ~0U, 1U << 2) == 0)
        return;
#endif
    if (DIR *folder = opendir("/proc/self/fd")) {
        while (dirent *entry = readdir(folder)) {
            int fd = atoi(entry->d_name);
            if (fd >= first && fd != dirfd(folder))
                ioctl(fd, FIOCLEX);
        }
        closedir(folder);
        return;
    }
    for (int fd = first; fd < 65536; fd++)
        ioctl(fd, FIOCLEX);
}

// The command: in the leader's process group, or, as a shell with job
// control starts it, leading a group of its own in the terminal's
// foreground; with its streams, every signal at its default and none
// blocked (an ignored signal would survive exec), but what the case says.
int command_main(void *argument)
{
    const Setup &setup = *static_cast<Setup *>(argument);
    if (setup.start == Start::job_control) {
        if (setpgid(0, 0) < 0)
            fail(setup, group);
        // Taking the foreground from the background raises SIGTTOU.
        signal(SIGTTOU, SIG_IGN);
        if (tcsetpgrp(setup.tty, getpid()) < 0)
            fail(setup, foreground);
    }
    const int streams_of[3] = {setup.in, setup.out, setup.err};
    for (int fd = 0; fd < 3; fd++) {
        if (streams_of[fd] < 0)
            close(fd);
        else if (dup2(streams_of[fd], fd) < 0)
            fail(setup, streams);
    }
    close_on_exec_from(3);
    struct sigaction default_action;
    memset(&default_action, 0, sizeof default_action);
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int number = 1; number < NSIG; number++)
        sigaction(number, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup.start == Start::sigpipe_ignored)
        signal(SIGPIPE, SIG_IGN);
    if (setup.folder && chdir(setup.folder) < 0)
        fail(setup, folder);
    execve(setup.program, setup.argv, setup.envp);
    fail(setup, exec);
}

// The session leader: a session of its own, with the terminal as its
// controlling one in a terminal case, starts the command and tells the
// checker how it ended, then waits to be ended itself. It takes no signal
// (the command may signal its whole group), so that only the checker ends it.
int leader_main(void *argument)
{
    Setup &setup = *static_cast<Setup *>(argument);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    if (setsid() < 0)
        fail(setup, session);
    if (setup.tty >= 0 && ioctl(setup.tty, TIOCSCTTY, 0) < 0)
        fail(setup, terminal);
    pid_t command = spawn(command_main, setup, 1);
    if (command < 0)
        fail(setup, start);
    Message message{Message::started, command};
    ssize_t ignored = write(setup.status_w, &message, sizeof message);
    for (int i = 0; i < setup.fd_count; i++) {
        if (setup.fds[i] != setup.status_w && setup.fds[i] != setup.hold_r)
            close(setup.fds[i]);
    }
    int status;
    while (waitpid(command, &status, 0) < 0) {
        if (errno != EINTR)
            _exit(127);
    }
    message = Message{Message::ended, status};
    ignored = write(setup.status_w, &message, sizeof message);
    char byte;
    while (read(setup.hold_r, &byte, 1) < 0 && errno == EINTR) {
    }
    (void)ignored;
    _exit(0);
}

// The case that runs, which an interrupt of the checker ends with it.
volatile sig_atomic_t running_leader = 0;
volatile sig_atomic_t running_group = 0;

void end_running_case(int number)
{
    if (running_leader > 0)
        kill(-running_leader, SIGKILL);
    if (running_group > 0)
        kill(-running_group, SIGKILL);
    signal(number, SIG_DFL);
    raise(number);
}

// Sends SIGKILL to every process whose field (ppid, pgrp or session, as
// /proc/PID/stat has them) is VALUE; says whether there was one.
enum Field { parent = 1, process_group = 2, session_id = 3 };
bool kill_where(Field field, pid_t value)
{
    DIR *proc = opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    pid_t self = getpid();
    while (dirent *entry = readdir(proc)) {
        pid_t pid = atoi(entry->d_name);
        if (pid <= 0 || pid == self)
            continue;
        char path[64], stat[512];
        snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t n = read(fd, stat, sizeof stat - 1);
        close(fd);
        if (n <= 0)
            continue;
        stat[n] = '\0';
        // "PID (NAME) STATE PPID PGRP SESSION ...": the name may hold anything.
        char *after = strrchr(stat, ')');
        if (!after)
            continue;
        long fields[4] = {0, 0, 0, 0};
        char state;
        if (sscanf(after + 1, " %c %ld %ld %ld", &state, &fields[1], &fields[2], &fields[3]) != 4)
            continue;
        if (fields[field] == value) {
            kill(pid, SIGKILL);
            found = true;
        }
    }
    closedir(proc);
    return found;
}

// Ends whatever the case left: the leader's session and groups, then every
// process that was orphaned to the checker, until it has no child left.
void end_case(pid_t leader, pid_t command, bool own_group)
{
    kill(-leader, SIGKILL);
    if (own_group && command > 0)
        kill(-command, SIGKILL);
    kill_where(session_id, leader);
    int status;
    while (waitpid(leader, &status, 0) < 0 && errno == EINTR) {
    }
    running_leader = running_group = 0;
    for (int round = 0; round < 1000; round++) {
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0)
            continue;
        if (pid < 0 && errno != EINTR)
            return;
        // Children still running: a case's, orphaned here.
        if (pid == 0 && !kill_where(parent, getpid()))
            usleep(1000);
    }
}

// Milliseconds, in integers, and no 64-bit division: a soft-float
// machine's double arithmetic, and a 32-bit machine's 64-bit division, would
// load libgcc_s.so.1 beside the C library.
long long now()
{
    timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// Keeps what is read, up to the bound, and counts it all.
void keep(Bytes &kept, size_t &total, const char *bytes, size_t count)
{
    total += count;
    if (kept.size < kept_bytes)
        kept.append(bytes, count < kept_bytes - kept.size ? count : kept_bytes - kept.size);
}

void read_file(int fd, Bytes &kept, size_t &total)
{
    if (fd < 0 || lseek(fd, 0, SEEK_SET) < 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        keep(kept, total, buffer, n);
    }
}

} // namespace

void prepare_to_run()
{
    // The checker's own streams are open, so that no descriptor of a case's
    // is taken for one of the command's.
    for (int fd = 0; fd < 3; fd++) {
        struct stat st;
        if (fstat(fd, &st) < 0 && errno == EBADF)
            open("/dev/null", O_RDWR);
    }
    signal(SIGCHLD, SIG_DFL);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        signal(number, end_running_case);
    // What a case leaves in a session of its own escapes a kill of its
    // groups and session, but comes here as an orphan. (qemu-user refuses
    // this: there, such a process is left running.)
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

bool find_program(Command &command, Bytes &error)
{
    const char *word = command.words[0];
    command.program.clear();
    if (strchr(word, '/')) {
        command.program.append(word);
    } else {
        const char *path = getenv("PATH");
        if (!path)
            path = "/usr/local/bin:/usr/bin:/bin";
        for (const char *p = path;; p++) {
            const char *colon = strchr(p, ':');
            size_t length = colon ? static_cast<size_t>(colon - p) : strlen(p);
            Bytes candidate;
            if (length)
                candidate.append(p, length);
            else
                candidate.append(".");
            candidate.push('/');
            candidate.append(word);
            struct stat st;
            if (stat(candidate.text(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.text(), X_OK) == 0) {
                command.program = std::move(candidate);
                break;
            }
            if (!colon)
                break;
            p = colon;
        }
        if (!command.program.size) {
            error.format("cannot start %s: it is not on PATH", word);
            return false;
        }
    }
    // A case may run the command from another folder.
    if (command.program.data[0] != '/') {
        char here[4096];
        if (!getcwd(here, sizeof here)) {
            error.format("cannot tell the current folder: %s", strerror(errno));
            return false;
        }
        Bytes absolute;
        absolute.format("%s/", here);
        absolute.append(command.program);
        command.program = std::move(absolute);
    }
    command.program.text();
    return true;
}

bool run_case(const Case &c, Command &command, int time_limit, Outcome &outcome, Bytes &error)
{
    Setup setup;
    setup.start = c.start;
    Fd in, out, err, tty, master, silent_writer, reader, status_r, status_w, error_r, error_w, hold_r, hold_w;

    if (c.input == Input::terminal || c.output == Output::terminal) {
        // A terminal of the case's own, opened here first, so that the
        // master never reads as hung up before the command has it.
        master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        char name[128];
        if (master.fd < 0 || grantpt(master.fd) < 0 || unlockpt(master.fd) < 0 ||
            ptsname_r(master.fd, name, sizeof name) != 0) {
            error.format("cannot make a terminal: %s", strerror(errno));
            return false;
        }
        tty.reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (tty.fd < 0) {
            error.format("cannot open the terminal %s: %s", name, strerror(errno));
            return false;
        }
        setup.tty = tty.fd;
    }

    Fd unused;
    switch (c.input) {
    case Input::file: in.reset(empty_file()); break;
    case Input::null: in.reset(open("/dev/null", O_RDONLY | O_CLOEXEC)); break;
    case Input::closed: break;
    case Input::empty_pipe: make_pipe(in, unused); unused.reset(); break;
    case Input::silent_pipe: make_pipe(in, silent_writer); break;
    case Input::terminal: break;
    }
    switch (c.output) {
    case Output::file: out.reset(temporary_file()); break;
    case Output::pipe: make_pipe(reader, out); break;
    // Both ends non-blocking: the checker polls before it reads.
    case Output::nonblocking_pipe: make_pipe(reader, out, O_NONBLOCK); break;
    case Output::closed: break;
    case Output::full: out.reset(open("/dev/full", O_WRONLY | O_CLOEXEC)); break;
    case Output::terminal: reader.reset(master.fd); master.fd = -1; break;
    case Output::reader_gone: make_pipe(unused, out); unused.reset(); break;
    }
    err.reset(temporary_file());
    bool streams_made = (c.input == Input::closed || c.input == Input::terminal || in.fd >= 0) &&
        (c.output == Output::closed || c.output == Output::terminal || out.fd >= 0) && err.fd >= 0;
    if (!streams_made || !make_pipe(status_r, status_w) || !make_pipe(error_r, error_w) ||
        !make_pipe(hold_r, hold_w)) {
        error.format("cannot make the streams of the case %s: %s", c.name.data, strerror(errno));
        return false;
    }
    setup.in = c.input == Input::terminal ? tty.fd : in.fd;
    setup.out = c.output == Output::terminal ? tty.fd : out.fd;
    setup.err = err.fd;
    setup.status_w = status_w.fd;
    setup.error_w = error_w.fd;
    setup.hold_r = hold_r.fd;
    for (int fd : {in.fd, out.fd, err.fd, tty.fd, master.fd, silent_writer.fd, reader.fd, status_r.fd,
             status_w.fd, error_r.fd, error_w.fd, hold_r.fd, hold_w.fd})
        setup.add(fd);

    // The words it runs: the command and the case's arguments; or, for cmd,
    // the command's launcher running cmd.exe, which runs the program (the
    // last word) by its name from its folder as a batch line does, then
    // shows the level it left, read with delayed expansion: a %...% in the
    // same line would be replaced before the program has run.
    Words words;
    Bytes line, folder;
    if (c.start == Start::cmd) {
        if (command.count < 2) {
            error.format("the case %s runs cmd.exe by the launcher that the command starts with: "
                         "the command is a launcher and the program's path", c.name.data);
            return false;
        }
        for (int i = 0; i < command.count - 1; i++)
            words.add(command.words[i]);
        const char *program = command.words[command.count - 1];
        const char *slash = strrchr(program, '/');
        if (slash) {
            folder.append(program, slash - program + 1);
            setup.folder = folder.text();
        }
        line.format("%s & echo [errorlevel !ERRORLEVEL!]", slash ? slash + 1 : program);
        for (const char *word : {"cmd", "/v:on", "/c", line.text()})
            words.add(word);
    } else {
        for (int i = 0; i < command.count; i++)
            words.add(command.words[i]);
        const char *argument = c.arguments.bytes.data;
        for (int i = 0; i < c.arguments.count; i++) {
            words.add(argument);
            argument += strlen(argument) + 1;
        }
    }
    char **argv = static_cast<char **>(malloc((words.count + 1) * sizeof(char *)));
    if (!argv)
        die("out of memory");
    words.vector(argv);
    char *no_environment[] = {nullptr};
    setup.program = command.program.data;
    setup.argv = argv;
    setup.envp = c.start == Start::empty_environment ? no_environment : environ;

    long long started = now(), deadline = started + time_limit * 1000LL;
    pid_t leader = spawn(leader_main, setup, 0);
    if (leader < 0) {
        free(argv);
        error.format("cannot start a process: %s", strerror(errno));
        return false;
    }
    running_leader = leader;
    free(argv);
    // What the command has, and its writers, are the leader's and its own now.
    status_w.reset();
    error_w.reset();
    hold_r.reset();
    in.reset();
    tty.reset();
    if (c.output != Output::file)
        out.reset();

    // The command's pid and its end come from the leader; a pipe or a
    // terminal is read until every writer has closed it, as a descendant of
    // the command may still write after it has ended.
    pid_t pid = 0;
    int wait_status = 0;
    bool ended = false, leader_gone = false, timed_out = false;
    bool reading = reader.fd >= 0;
    char buffer[4096];
    while (!(ended || leader_gone) || reading) {
        long long left = deadline - now();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd fds[2] = {{status_r.fd, POLLIN, 0}, {reader.fd, POLLIN, 0}};
        int count = poll(fds, reading ? 2 : 1, static_cast<int>(left));
        if (count < 0 && errno != EINTR)
            break;
        if (count <= 0)
            continue;
        if (fds[0].revents) {
            Message message;
            ssize_t n = read(status_r.fd, &message, sizeof message);
            if (n == sizeof message && message.kind == Message::started) {
                pid = message.value;
                if (c.start == Start::job_control)
                    running_group = pid;
            } else if (n == sizeof message) {
                ended = true;
                wait_status = message.value;
            } else if (n == 0 || (n < 0 && errno != EINTR)) {
                leader_gone = true;
            }
            if (ended || leader_gone)
                status_r.reset();
        }
        if (reading && fds[1].revents) {
            ssize_t n = read(reader.fd, buffer, sizeof buffer);
            if (n > 0)
                keep(outcome.out, outcome.out_total, buffer, n);
            // A terminal whose every writer has gone reads as an I/O error.
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                reading = false;
        }
    }
    outcome.milliseconds = static_cast<int>(now() - started);
    end_case(leader, pid, c.start == Start::job_control);
    silent_writer.reset();
    hold_w.reset();

    Failure failure;
    ssize_t n;
    while ((n = read(error_r.fd, &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (n == sizeof failure && failure.step >= 0 && failure.step < steps) {
        error.format("%s %s: %s", step_words[failure.step], command.words[0], strerror(failure.error));
        return false;
    }
    if (c.output == Output::file)
        read_file(out.fd, outcome.out, outcome.out_total);
    read_file(err.fd, outcome.err, outcome.err_total);
    if (leader_gone && !ended) {
        error.format("the case %s lost its session leader, which only the checker ends", c.name.data);
        return false;
    }
    if (ended && WIFEXITED(wait_status))
        outcome.command_status = Status{Status::exited, WEXITSTATUS(wait_status)};
    else if (ended && WIFSIGNALED(wait_status))
        outcome.command_status = Status{Status::signalled, WTERMSIG(wait_status)};
    // Output that is still open at the time limit, after the command has
    // ended, is a hang too: something that it started still holds it.
    outcome.status = timed_out ? Status{Status::hung, time_limit} : outcome.command_status;
    return true;
}
