#ifndef HALLO_CHECK_VERDICT_H
#define HALLO_CHECK_VERDICT_H

// What a case gave against what it must give, and the verdicts written as a
// person reads them, as TAP (version 13) and as JUnit XML.
#include "bytes.h"
#include "run.h"
#include "table.h"

struct Verdict {
    // ok: what the program gives; known: what the launcher's expectation
    // file says it gives instead; not_ok: neither.
    enum Kind { ok, known, not_ok } kind = ok;
    // An expectation file names the case: a TODO, whether it showed or not.
    const Difference *difference = nullptr;
    // What differs, lines for a reader: expected and received bytes (as
    // od -c shows them), status and standard error.
    Bytes details;
    // Its received line alone, for a one-line message.
    Bytes summary;
    int milliseconds = 0;
};

// The verdict of case C on PLATFORM, given what it gave.
void judge(const Table &table, int platform, const Case &c, const Outcome &outcome, Verdict &verdict);

enum class Format { person, tap };

// Writes to standard output as the run goes: its start, each verdict, the
// end. The JUnit file, if any, is written at the end, of all verdicts.
struct Writer {
    Format format;
    const Table &table;
    const Case *const *cases;
    int count;
    Verdict *verdicts;

    void begin(const char *command_text, const char *platform);
    void verdict(int index);
    void end();
    bool junit(const char *path, const char *command_text, const char *platform, Bytes &error);
};

// The command's words as a shell would read them back.
void command_text(Bytes &out, char *const *words, int count);

#endif
