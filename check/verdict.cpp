/*
 * Compares what a run gave with what the table expects, and writes the resulting verdicts as plain
 * text, TAP or JUnit XML. judge builds the expected bytes, settles the kind of verdict and fills
 * in its summary and details; the Writer methods print these without judging anything again. The
 * writer's cases and verdicts are parallel arrays with one index for both. A report is begin, then
 * verdict for each index, then end; end and junit count over all the verdicts, so these must be
 * filled in before either is called. The helpers append to a buffer, which is then written out in
 * one piece.
 */
#include "verdict.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

// What standard output must receive, of this platform's report.
void expected_bytes(Bytes &out, Received received, const Platform &platform, Status status)
{
    // Appends to OUT, which the caller passes empty. For nothing and for any it stays empty; judge
    // tests for any itself, so the empty buffer is not taken as a demand for no output.
    switch (received) {
    case Received::report:
        out.append(platform.report);
        break;
    case Received::nothing:
    case Received::any:
        break;
    case Received::terminal:
        // A terminal writes each newline as CR LF.
        for (size_t i = 0; i < platform.report.size; i++) {
            // A report of "Hi\n", 3 bytes, is expected as "Hi\r\n", 4 bytes.
            if (platform.report.data[i] == '\n')
                out.push('\r');
            out.push(platform.report.data[i]);
        }
        break;
    case Received::cmd:
        // cmd.exe's echo of the level, right after the report's last byte.
        out.append(platform.report);
        out.format("[errorlevel %d]\r\n", status.value);
        break;
    }
}

// Bytes as od -c shows them: an octal offset, then 16 bytes a line, each
// in four columns, a byte that is not printable as its escape or in octal.
void od_c(Bytes &out, const Bytes &bytes, const char *indent)
{
    // For 20 bytes the lines start with 0000000 and 0000020, and the last one, 0000024, is the
    // length in octal. Empty input gives that last line alone, 0000000.
    size_t at = 0;
    for (; at < bytes.size; at += 16) {
        out.format("%s%07zo", indent, at);
        for (size_t i = at; i < bytes.size && i < at + 16; i++) {
            // Unsigned, so that a byte from 0x80 up is not negative in the comparisons and prints
            // as three octal digits: 0xff is 377.
            unsigned char byte = bytes.data[i];
            const char *escape = nullptr;
            switch (byte) {
            case '\0': escape = "\\0"; break;
            case '\a': escape = "\\a"; break;
            case '\b': escape = "\\b"; break;
            case '\f': escape = "\\f"; break;
            case '\n': escape = "\\n"; break;
            case '\r': escape = "\\r"; break;
            case '\t': escape = "\\t"; break;
            case '\v': escape = "\\v"; break;
            }
            // Each of the three forms fills four columns, which keeps the bytes of successive
            // lines under one another.
            if (escape)
                out.format("%4s", escape);
            else if (byte >= 0x20 && byte < 0x7f)
                out.format("   %c", byte);
            else
                out.format(" %03o", byte);
        }
        out.push('\n');
    }
    out.format("%s%07zo\n", indent, bytes.size);
}

// Standard error as lines of text, each after "| ", with what is not
// printable ASCII escaped, so that any consumer (a terminal, TAP, XML) can
// take it.
void stderr_lines(Bytes &out, const Bytes &bytes, size_t total, const char *indent)
{
    // Set when the next byte begins a line. The prefix waits for that byte, so text that ends in a
    // newline gets no empty prefixed line after it.
    bool line_start = true;
    for (size_t i = 0; i < bytes.size; i++) {
        unsigned char byte = bytes.data[i];
        if (line_start)
            out.format("%s| ", indent);
        line_start = byte == '\n';
        // A backslash is doubled so that it cannot be mistaken for the start of an escape: the
        // byte 27 becomes \033, while those four characters in the input come out as \\033.
        if (byte == '\n')
            out.push('\n');
        else if (byte == '\t' || (byte >= 0x20 && byte < 0x7f && byte != '\\'))
            out.push(byte);
        else if (byte == '\\')
            out.append("\\\\");
        else
            out.format("\\%03o", byte);
    }
    // An unfinished last line gets a note and a newline, because prefixed later drops text that
    // has no newline after it.
    if (!line_start)
        out.append(" (no newline at its end)\n");
    // BYTES is what was kept and TOTAL what came in; the gap is what the bound on the stream left
    // out.
    if (total > bytes.size)
        out.format("%s(and %zu bytes more)\n", indent, total - bytes.size);
}

// The longer wording, for the details. For a hang the value is printed as a number of seconds,
// where status_word writes just the word.
void status_phrase(Bytes &out, Status status)
{
    switch (status.kind) {
    case Status::none: out.append("no status"); break;
    case Status::exited: out.format("status %d", status.value); break;
    case Status::hung: out.format("still running after %d s, so ended by the checker", status.value); break;
    case Status::signalled:
        out.append("ended by ");
        status_word(out, status);
        break;
    }
}

// A known difference's fields, as its file writes them.
void difference_words(Bytes &out, const Difference &known)
{
    // Empty until a field has been written, so that the line neither starts nor ends with a space:
    // status=1|SIGPIPE stdout=any.
    const char *space = "";
    if (known.status_count) {
        out.append("status=");
        for (int i = 0; i < known.status_count; i++) {
            if (i)
                out.push('|');
            status_word(out, known.statuses[i]);
        }
        space = " ";
    }
    if (known.received_set) {
        out.format("%sstdout=%s", space, received_word(known.received));
        space = " ";
    }
    if (known.stderr_any)
        out.format("%sstderr=any", space);
}

// False for an empty list. judge therefore calls it only when the difference names a status, and
// otherwise compares with the case's own.
bool status_in(Status status, const Status *statuses, int count)
{
    for (int i = 0; i < count; i++) {
        if (statuses[i] == status)
            return true;
    }
    return false;
}

// One side of the details: "expected 16 bytes, status 1, nothing on
// standard error", then the bytes.
void side(Bytes &out, const char *which, const Bytes &bytes, size_t total, Status status,
          const Bytes *err, size_t err_total)
{
    // This first line ends at the first newline in what is written here, and judge copies it as
    // the verdict's summary. Keep newlines out of its parts.
    out.format("%s %zu bytes", which, total);
    if (total > bytes.size)
        out.format(" (the first %zu below)", bytes.size);
    out.append(", ");
    status_phrase(out, status);
    // ERR is null for the expected side, as no case expects anything on standard error.
    if (!err || !err_total)
        out.append(", nothing on standard error\n");
    else
        out.format(", %zu bytes on standard error\n", err_total);
    od_c(out, bytes, "  ");
    if (err && err_total) {
        out.append("  standard error:\n");
        stderr_lines(out, *err, err_total, "  ");
    }
}

void xml_text(Bytes &out, const char *text, size_t size)
{
    // Works for attribute values as well as for element text, which is why the double quote is
    // replaced too.
    for (size_t i = 0; i < size; i++) {
        unsigned char byte = text[i];
        switch (byte) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        default:
            // XML takes no control character but tab and newline; what is not
            // ASCII is left to the escapes already made of it.
            if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7f))
                out.push(byte);
            else
                out.format("\\%03o", byte);
        }
    }
}

void xml_text(Bytes &out, const Bytes &text)
{
    xml_text(out, text.data, text.size);
}

// In TAP a # starts a directive: one in a description is escaped.
void tap_text(Bytes &out, const Bytes &text)
{
    for (size_t i = 0; i < text.size; i++) {
        // The backslash is escaped as well, so that one in the text is not read as escaping what
        // follows it: "see #4" becomes "see \#4".
        if (text.data[i] == '#' || text.data[i] == '\\')
            out.push('\\');
        // A test's description is a single line in TAP, so a newline would cut it off.
        out.push(text.data[i] == '\n' ? ' ' : text.data[i]);
    }
}

void write_out(const Bytes &bytes)
{
    // Nothing is returned, so callers go on as if the write had worked; a failure goes to die
    // instead.
    if (!write_all(1, bytes))
        die("cannot write to standard output");
}

// Whether standard output got all of EXPECTED and nothing more.
bool gave(const Outcome &outcome, const Bytes &expected)
{
    // Equal bytes are not enough. The stream is kept up to a bound, so output cut exactly where
    // the expected bytes end would match; the total shows that more came.
    return outcome.out.equals(expected) && outcome.out_total == outcome.out.size;
}

// Each line of TEXT after PREFIX.
void prefixed(Bytes &out, const Bytes &text, const char *prefix)
{
    // Only text up to the last newline is written. The details that judge builds end in one, so
    // nothing of them is lost; empty details write nothing.
    size_t start = 0;
    for (size_t i = 0; i < text.size; i++) {
        if (text.data[i] == '\n') {
            out.append(prefix);
            // The + 1 takes the newline along with its line.
            out.append(text.data + start, i - start + 1);
            start = i + 1;
        }
    }
}

// Each verdict goes into exactly one of these, so their sum is the number of cases.
struct Counts {
    int ok = 0, known = 0, not_ok = 0;
};

Counts tally(const Verdict *verdicts, int n)
{
    Counts counts;
    for (int i = 0; i < n; i++) {
        if (verdicts[i].kind == Verdict::ok)
            counts.ok++;
        else if (verdicts[i].kind == Verdict::known)
            counts.known++;
        else
            counts.not_ok++;
    }
    return counts;
}

} // namespace

// Fills in VERDICT from one run. It appends to the summary and the details, so VERDICT should be a
// fresh one. The order is: the case's own expectation, then the known difference, then the details
// for whatever is not plainly ok.
void judge(const Table &table, int platform, const Case &c, const Outcome &outcome, Verdict &verdict)
{
    const Platform &p = table.platforms[platform];
    Status status = c.status[platform];
    Bytes expected;
    expected_bytes(expected, c.received, p, status);
    verdict.milliseconds = outcome.milliseconds;
    // The index comes from subtracting pointers, so C must be an element of table.cases itself; a
    // copy would give a meaningless index.
    verdict.difference = known_difference(table, static_cast<int>(&c - table.cases));
    // Bytes, status and an empty standard error must all agree. A single byte on standard error is
    // enough to leave this path.
    if (gave(outcome, expected) && outcome.status == status && !outcome.err_total) {
        verdict.kind = Verdict::ok;
        // The case passes, but the recorded difference is out of date. The note tells the reader,
        // and the writer still marks the case by its difference.
        if (verdict.difference) {
            verdict.details.append("the known difference did not show: the case gave what the program gives\n");
        }
        return;
    }
    // The answer unless the known difference below explains everything that was seen.
    verdict.kind = Verdict::not_ok;
    if (const Difference *known = verdict.difference) {
        // What the launcher is known to give: each field it names instead of
        // the case's own.
        Bytes instead;
        // A field that the difference leaves out keeps the case's own value. With status=1 alone,
        // the output must still be the expected bytes and standard error must still be empty.
        expected_bytes(instead, known->received_set ? known->received : c.received, p, status);
        // With stdout=any the bytes are not compared at all, so the empty INSTEAD has no effect.
        bool bytes_known = (known->received_set && known->received == Received::any) || gave(outcome, instead);
        bool status_known = known->status_count ? status_in(outcome.status, known->statuses, known->status_count)
                                                : outcome.status == status;
        bool stderr_known = known->stderr_any || !outcome.err_total;
        // All three must hold. A case with the known status but with other output than expected
        // stays not ok, and the details then quote the difference and its reason.
        if (bytes_known && status_known && stderr_known) {
            verdict.kind = Verdict::known;
        } else {
            verdict.details.append("and not what the launcher is known to give instead either, ");
            difference_words(verdict.details, *known);
            verdict.details.append(": ");
            verdict.details.append(known->why);
            verdict.details.push('\n');
        }
    }
    // The expected bytes are complete, so their size is also the total.
    side(verdict.details, "expected", expected, expected.size, status, nullptr, 0);
    // Remembers where the received side starts, so that its first line can be found again in the
    // details.
    size_t received = verdict.details.size;
    side(verdict.details, "received", outcome.out, outcome.out_total, outcome.status, &outcome.err,
         outcome.err_total);
    // A newline is sure to be found, because side ends its first line with one; so end is not null
    // below.
    const char *end = static_cast<const char *>(
        memchr(verdict.details.data + received, '\n', verdict.details.size - received));
    // Copied without the newline, for example "received 0 bytes, status 1, nothing on standard
    // error". It becomes the message of a JUnit failure.
    verdict.summary.append(verdict.details.data + received, end - (verdict.details.data + received));
    // Where the command had no status of its own by the time limit, the note is left out.
    if (outcome.status.kind == Status::hung && outcome.command_status.kind != Status::none) {
        verdict.details.append("  (the command itself ended, ");
        status_phrase(verdict.details, outcome.command_status);
        verdict.details.append(", but its output stayed open: what it started still held it)\n");
    }
    // A shell between that reports an end by a signal as 128 + its number.
    if (status.kind == Status::signalled && outcome.status.kind == Status::exited &&
        outcome.status.value == 128 + status.value) {
        // With SIGPIPE, 13 on Linux, a case that expects the signal and gets exit status 141 = 128
        // + 13 has this hint added. The verdict is not changed by it.
        verdict.details.format("  (status %d is what a shell reports for an end by ", outcome.status.value);
        status_word(verdict.details, status);
        verdict.details.append(": the process that ended this way was not the command)\n");
    }
}

void command_text(Bytes &out, char *const *words, int count)
{
    for (int i = 0; i < count; i++) {
        if (i)
            out.push(' ');
        const char *word = words[i];
        // An empty word has to be quoted, or it would vanish from the line; it is written as ''.
        bool plain = *word != '\0';
        for (const char *p = word; *p; p++) {
            // Characters outside this list, such as blanks, quotes, $ and *, may mean something to
            // a shell, so one of them puts the whole word in quotes.
            if (!strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./:=+,@%", *p))
                plain = false;
        }
        if (plain) {
            out.append(word);
            continue;
        }
        out.push('\'');
        for (const char *p = word; *p; p++) {
            // A single quote cannot be escaped inside single quotes. The string is closed, an
            // escaped quote is added and the string is opened again: it's becomes 'it'\''s'.
            if (*p == '\'')
                out.append("'\\''");
            else
                out.push(*p);
        }
        out.push('\'');
    }
}

void Writer::begin(const char *command, const char *platform)
{
    Bytes out;
    // TAP's plan, 1..N, comes before any result, so a consumer can tell when the run stopped
    // before its last case.
    if (format == Format::tap)
        out.format("TAP version 13\n1..%d\n# %s, as hallo on %s\n", count, command, platform);
    else
        out.format("hallo-check: %d cases through %s, as hallo on %s\n", count, command, platform);
    write_out(out);
}

// INDEX counts from 0, and TAP's test numbers from 1, hence the + 1 below. The whole entry is put
// together first and goes out in one write.
void Writer::verdict(int index)
{
    const Verdict &v = verdicts[index];
    const Case &c = *cases[index];
    Bytes out;
    if (format == Format::tap) {
        out.format("%s %d - %s", v.kind == Verdict::ok ? "ok" : "not ok", index + 1, c.name.data);
        // A TODO is a known difference that showed, or one that did not; one
        // that gave something else again is not ok, as any other.
        if (v.difference && v.kind != Verdict::not_ok) {
            out.append(" # TODO ");
            tap_text(out, v.difference->why);
        }
        out.push('\n');
        // The # makes each line of the details a TAP comment, so that none of them can be read as
        // a result.
        prefixed(out, v.details, "# ");
    } else {
        // The words are padded to six characters so that the names of the cases line up.
        const char *word = v.kind == Verdict::ok ? "ok    " : v.kind == Verdict::known ? "known " : "NOT OK";
        out.format("%s  %s", word, c.name.data);
        if (v.difference && v.kind != Verdict::not_ok) {
            out.append(": ");
            out.append(v.difference->why);
        }
        out.push('\n');
        prefixed(out, v.details, "        ");
    }
    write_out(out);
}

void Writer::end()
{
    // Known differences are counted apart from both ok and not ok: 60 cases may give 58 ok, 1 not
    // ok and 1 known. A difference that did not show counts as ok.
    Counts n = tally(verdicts, count);
    Bytes out;
    out.format("%s%d of %d cases ok, %d not ok, %d known differences\n",
               format == Format::tap ? "# " : "hallo-check: ", n.ok, count, n.not_ok, n.known);
    write_out(out);
}

bool Writer::junit(const char *path, const char *command, const char *platform, Bytes &error)
{
    Counts n = tally(verdicts, count);
    // The suite's time is the sum of its cases' times, not the time that passed on the clock.
    int milliseconds = 0;
    for (int i = 0; i < count; i++)
        milliseconds += verdicts[i].milliseconds;
    Bytes xml;
    xml.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Known differences are reported as skipped, so that a JUnit reader does not count them as
    // failures. Times are seconds with three decimals: 1234 ms is 1.234 and 5 ms is 0.005.
    xml.format("<testsuite name=\"hallo-check\" tests=\"%d\" failures=\"%d\" errors=\"0\" skipped=\"%d\" "
               "time=\"%d.%03d\">\n",
               count, n.not_ok, n.known, milliseconds / 1000, milliseconds % 1000);
    xml.append("  <properties>\n    <property name=\"command\" value=\"");
    xml_text(xml, command, strlen(command));
    xml.format("\"/>\n    <property name=\"platform\" value=\"%s\"/>\n  </properties>\n", platform);
    for (int i = 0; i < count; i++) {
        const Verdict &v = verdicts[i];
        xml.format("  <testcase classname=\"hallo-check.%s\" name=\"%s\" time=\"%d.%03d\"", platform,
                   cases[i]->name.data, v.milliseconds / 1000, v.milliseconds % 1000);
        // Nothing to tell about a plain pass, so its element is closed at once. An ok case whose
        // known difference did not show goes on to the last branch below, which carries the note.
        if (v.kind == Verdict::ok && !v.difference) {
            xml.append("/>\n");
            continue;
        }
        xml.append(">\n");
        if (v.kind == Verdict::not_ok) {
            xml.append("    <failure message=\"");
            // The message holds the one-line summary, which lists can show; the dumps of the bytes
            // go into the element's text.
            xml_text(xml, v.summary);
            xml.append("\">");
            xml_text(xml, v.details);
            xml.append("</failure>\n");
        } else if (v.kind == Verdict::known) {
            xml.append("    <skipped message=\"a known difference: ");
            xml_text(xml, v.difference->why);
            xml.append("\"/>\n    <system-out>");
            xml_text(xml, v.details);
            xml.append("</system-out>\n");
        } else {
            // Still a pass: system-out adds text to a test case without changing its result.
            xml.append("    <system-out>");
            xml_text(xml, v.details);
            xml.append("</system-out>\n");
        }
        xml.append("  </testcase>\n");
    }
    xml.append("</testsuite>\n");
    // The document is complete in memory before the file is opened, as opening it empties whatever
    // was there. The mode 0666 is narrowed by the umask.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error.format("cannot write %s: %s", path, strerror(errno));
        return false;
    }
    if (!write_all(fd, xml)) {
        // The message is made before close, which could replace the errno of the failed write.
        error.format("cannot write %s: %s", path, strerror(errno));
        close(fd);
        return false;
    }
    // Some file systems report a failed write only when the file is closed, so the result of close
    // decides whether the report was written.
    if (close(fd) < 0) {
        error.format("cannot write %s: %s", path, strerror(errno));
        return false;
    }
    return true;
}
