#ifndef HALLO_CHECK_TABLE_H
#define HALLO_CHECK_TABLE_H

// The checker's data: the table of cases (cases.txt), with the report that
// each platform's program writes, and the known differences of a launcher
// (an expectation file). Both are read strictly: a line that is not as
// expected stops the checker, naming the file and the line.
#include "bytes.h"

// What standard input is.
enum class Input { file, null, closed, empty_pipe, silent_pipe, terminal };
// What standard output is.
enum class Output { file, pipe, nonblocking_pipe, closed, full, terminal, reader_gone };
// How the command is started, beyond its streams.
enum class Start { plain, job_control, empty_environment, sigpipe_ignored, cmd };
// What standard output must receive; any only in a known difference.
enum class Received { report, nothing, terminal, cmd, any };

// How a run ended: its exit status, the signal that ended it, or still
// running at the time limit; none where a case does not apply.
struct Status {
    enum Kind : char { none, exited, signalled, hung } kind = none;
    int value = 0;

    bool operator==(const Status &other) const { return kind == other.kind && value == other.value; }
};

constexpr int max_platforms = 8;
constexpr int max_cases = 64;
constexpr int max_statuses = 4;

struct Platform {
    Bytes name;
    Bytes report;
};

struct Case {
    Bytes name;
    Status status[max_platforms];
    Input input = Input::file;
    Output output = Output::file;
    Start start = Start::plain;
    Received received = Received::report;
    Words arguments;
};

// A launcher's known difference in one case: what it gives instead (each
// field that is set replaces the case's own), and why.
struct Difference {
    int case_index = -1;
    Status statuses[max_statuses];
    int status_count = 0;
    bool received_set = false;
    Received received = Received::report;
    bool stderr_any = false;
    Bytes why;
};

struct Table {
    Platform platforms[max_platforms];
    int platform_count = 0;
    Case cases[max_cases];
    int case_count = 0;
    Difference known[max_cases];
    int known_count = 0;
};

// Each reads PATH into TABLE, or sets ERROR to what is wrong, and where.
bool read_cases(const char *path, Table &table, Bytes &error);
// Known differences, for the cases that apply on PLATFORM.
bool read_known(const char *path, Table &table, int platform, Bytes &error);

int find_platform(const Table &table, const char *name);
int find_case(const Table &table, const char *name);
// The known difference of a case, or null.
const Difference *known_difference(const Table &table, int case_index);

// A status as the table writes it: 1, SIGPIPE, hang.
void status_word(Bytes &out, Status status);
// What standard output receives, as the table writes it: report, any.
const char *received_word(Received received);
// A signal's name, SIGPIPE, or null for one the checker does not name.
const char *signal_name(int number);

#endif
