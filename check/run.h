#ifndef HALLO_CHECK_RUN_H
#define HALLO_CHECK_RUN_H

// Running the command in one case: its streams, its session and process
// group, its signals and environment, and the time limit, which is the
// checker's own, outside the command.
#include "bytes.h"
#include "table.h"

// What a run gave back. Each stream is kept up to a bound; its total says
// how much came in all.
struct Outcome {
    Bytes out;
    size_t out_total = 0;
    Bytes err;
    size_t err_total = 0;
    // How the case ended: the command's status, or hung at the time limit;
    // and the command's own status, where it ended before the limit.
    Status status;
    Status command_status;
    int milliseconds = 0;
};

// The command: its words and the program that its first word names, found
// once on PATH.
struct Command {
    char **words;
    int count;
    Bytes program;
};

// Readies the checker to run cases: its own streams open, SIGCHLD at its
// default, and the orphans of a case (what it leaves running, in a session
// of its own too) given to the checker to end.
void prepare_to_run();
// Finds the program of COMMAND's first word, or sets ERROR.
bool find_program(Command &command, Bytes &error);
// Runs COMMAND in the case, with the case's ARGUMENTS after it. False, with
// ERROR set, when it cannot start at all: that ends the whole check.
bool run_case(const Case &c, Command &command, int time_limit, Outcome &outcome, Bytes &error);

#endif
