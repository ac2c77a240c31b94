/*
 * Reads two kinds of line-based text file into one Table, and turns statuses and enum values back
 * into the words those files use. Reader loads a whole file and hands out its lines and words;
 * read_cases and read_known give each word its meaning and stop at the first error. read_cases has
 * to run first, because read_known looks up its case names in the table and checks the status
 * column of the given platform. An entry is built in the slot just past the current count, and the
 * count goes up once its whole line has been accepted, so a line that fails leaves no counted
 * entry behind.
 */
#include "table.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <utility>

namespace {

// The signals a run may end by, by name; their numbers are the machine's.
const struct {
    // The full name with its SIG prefix; parse_status compares the whole word with it, so SIGPIPE
    // matches and PIPE does not.
    const char *name;
    int number;
} signals[] = {
    {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}, {"SIGILL", SIGILL},
    {"SIGTRAP", SIGTRAP}, {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE},
    {"SIGKILL", SIGKILL}, {"SIGUSR1", SIGUSR1}, {"SIGSEGV", SIGSEGV}, {"SIGUSR2", SIGUSR2},
    {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM}, {"SIGCHLD", SIGCHLD},
    {"SIGCONT", SIGCONT}, {"SIGSTOP", SIGSTOP}, {"SIGTSTP", SIGTSTP}, {"SIGTTIN", SIGTTIN},
    {"SIGTTOU", SIGTTOU}, {"SIGURG", SIGURG}, {"SIGXCPU", SIGXCPU}, {"SIGXFSZ", SIGXFSZ},
    {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGWINCH", SIGWINCH}, {"SIGIO", SIGIO},
    {"SIGSYS", SIGSYS},
};

// A word of the file format and the enum value it stands for. A new enum value cannot be written
// in the table until its pair is added to the matching array below.
template <class Value> struct Name {
    const char *name;
    Value value;
};
const Name<Input> inputs[] = {
    {"file", Input::file}, {"null", Input::null}, {"closed", Input::closed},
    {"empty-pipe", Input::empty_pipe}, {"silent-pipe", Input::silent_pipe}, {"terminal", Input::terminal},
};
const Name<Output> outputs[] = {
    {"file", Output::file}, {"pipe", Output::pipe}, {"nonblocking-pipe", Output::nonblocking_pipe},
    {"closed", Output::closed}, {"full", Output::full}, {"terminal", Output::terminal},
    {"reader-gone", Output::reader_gone},
};
const Name<Start> starts[] = {
    {"plain", Start::plain}, {"job-control", Start::job_control},
    {"empty-environment", Start::empty_environment}, {"sigpipe-ignored", Start::sigpipe_ignored},
    {"cmd", Start::cmd},
};
// Received::any has no entry here on purpose: a case's own column must refuse it. read_known
// accepts the word itself, and received_word falls back on it when no entry matches.
const Name<Received> receiveds[] = {
    {"report", Received::report}, {"nothing", Received::nothing}, {"terminal", Received::terminal},
    {"cmd", Received::cmd},
};

// The array is taken by reference so that its length is deduced and a new pair needs no count to
// be updated. VALUE is left as it was when no name matches.
template <class Value, size_t count>
bool lookup(const Name<Value> (&names)[count], const Bytes &word, Value &value)
{
    for (const auto &name : names) {
        if (word.equals(name.name)) {
            value = name.value;
            return true;
        }
    }
    return false;
}

// One file's lines, each read as words: bare, or a double-quoted string
// with C's escapes (\n \r \t \\ \" \xHH). A line that starts with # is a
// comment, as is an empty one.
struct Reader {
    // The pointer is kept, not the characters, so the string has to outlive the Reader.
    const char *path;
    // The whole file. p and end point into this buffer, so it must not change once the first line
    // has been taken.
    Bytes text;
    // Offset of the line after the current one. After a last line without a newline it is
    // text.size + 1, which still ends the loop in next_line.
    size_t at = 0;
    // Counts comments and empty lines too, so that the number in a message is the one an editor
    // shows. It is 1 once the first line is taken.
    int line = 0;
    // What is left of the current line runs from p up to, but not including, end; the newline is
    // outside it.
    const char *p = nullptr;
    const char *end = nullptr;
    Bytes &error;

    Reader(const char *file, Bytes &failure) : path(file), error(failure) {}

    // Loads the whole file before any line is looked at. The global open needs its :: here, as
    // this method hides it.
    bool open()
    {
        int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error.format("cannot read %s: %s", path, strerror(errno));
            return false;
        }
        char buffer[4096];
        ssize_t n;
        // A read of 0 bytes is the end of the file. A read interrupted by a signal is tried again;
        // any other failure gives up.
        while ((n = read(fd, buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                // The message is made before close, which may change errno.
                error.format("cannot read %s: %s", path, strerror(errno));
                close(fd);
                return false;
            }
            text.append(buffer, n);
        }
        close(fd);
        return true;
    }

    // The next line that is not a comment; false at the end of the file.
    bool next_line()
    {
        // For the four bytes "a\n\nb" the lines start at 0, 2 and 3: the empty second one is
        // counted and passed over, and the third, with no newline, ends at the end of the text.
        while (at < text.size) {
            const char *start = text.data + at;
            const char *stop = static_cast<const char *>(memchr(start, '\n', text.size - at));
            if (!stop)
                stop = text.data + text.size;
            at = stop - text.data + 1;
            line++;
            p = start;
            end = stop;
            skip_blanks();
            // The test comes after the blanks are skipped, so an indented # is a comment too. A #
            // further along a line is an ordinary character of a word.
            if (p != end && *p != '#')
                return true;
        }
        return false;
    }

    void skip_blanks()
    {
        // Stops at the end of the line, so a search for the next word cannot run on into the
        // following line.
        while (p != end && (*p == ' ' || *p == '\t'))
            p++;
    }

    bool at_end()
    {
        skip_blanks();
        return p == end;
    }

    // Returns false in every case, so that a caller can report and leave in one statement. What
    // ERROR held before is dropped.
    bool fail(const char *what, const Bytes *word = nullptr)
    {
        error.clear();
        error.format("%s:%d: %s", path, line, what);
        if (word) {
            error.append(": ");
            error.append(*word);
        }
        return false;
    }

    // The value of a hexadecimal digit in either case, or -1, which the caller takes for both a
    // wrong digit and a missing one.
    static int hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The next word into WORD; false with ERROR set if there is none or it
    // is not well formed.
    bool word(Bytes &word, const char *what)
    {
        word.clear();
        skip_blanks();
        if (p == end) {
            error.clear();
            error.format("%s:%d: %s is missing", path, line, what);
            return false;
        }
        // A bare word runs to the next blank and has at least one character. A backslash in it is
        // taken as it stands; escapes count only between quotes.
        if (*p != '"') {
            while (p != end && *p != ' ' && *p != '\t') {
                if (*p == '"')
                    return fail("a quote inside a bare word");
                word.push(*p++);
            }
            return true;
        }
        // A quoted word may hold blanks and may be empty: "" is the one way to write an empty
        // argument.
        for (p++; p != end && *p != '"'; p++) {
            if (*p != '\\') {
                word.push(*p);
                continue;
            }
            // A backslash as the last character leaves p at the end, so the check after the loop
            // reports the missing quote.
            if (++p == end)
                break;
            switch (*p) {
            case 'n': word.push('\n'); break;
            case 'r': word.push('\r'); break;
            case 't': word.push('\t'); break;
            case '\\': word.push('\\'); break;
            case '"': word.push('"'); break;
            case 'x': {
                // Both digits are checked against the end of the line before they are read. With
                // \x41, high is 4 and low is 1, which gives 4 * 16 + 1 = 65, the letter A.
                int high = p + 1 != end ? hex(p[1]) : -1;
                int low = p + 2 < end ? hex(p[2]) : -1;
                if (high < 0 || low < 0)
                    return fail("\\x wants two hexadecimal digits");
                // Names are passed on as C strings, which would end early at a NUL.
                if (high == 0 && low == 0)
                    return fail("a word cannot hold a NUL byte");
                word.push(static_cast<char>(high * 16 + low));
                // Leaves p on the second digit; the loop's own step then moves past it.
                p += 2;
                break;
            }
            default:
                return fail("an escape that is none of \\n \\r \\t \\\\ \\\" \\xHH");
            }
        }
        if (p == end)
            return fail("a quoted word without its closing quote");
        // Past the closing quote, where a blank or the end of the line must follow: "a"b is
        // refused rather than joined into one word.
        p++;
        if (p != end && *p != ' ' && *p != '\t')
            return fail("a quoted word runs on after its closing quote");
        return true;
    }
};

// One column's word, one of NAMES.
template <class Value, size_t count>
bool column(Reader &in, const Name<Value> (&names)[count], Value &value, const char *what)
{
    // WHAT serves both messages: the column is missing, or its word is not one of NAMES. The
    // reader moves past the word in either case where one was found.
    Bytes word;
    if (!in.word(word, what))
        return false;
    if (lookup(names, word, value))
        return true;
    Bytes message;
    message.format("no such %s", what);
    return in.fail(message.text(), &word);
}

// KNOWN picks between the two files' rules. The table may say - for a case that does not apply but
// not hang; an expectation file may say hang but not -.
bool parse_status(const Bytes &word, Status &status, bool known)
{
    // Set back first, so that a word that is refused leaves Status::none.
    status = Status{};
    if (word.equals("-"))
        return !known;
    if (known && word.equals("hang")) {
        status.kind = Status::hung;
        return true;
    }
    // The length test keeps memcmp inside the word. SIG alone goes on to the digits below and is
    // refused there at its S.
    if (word.size > 3 && memcmp(word.data, "SIG", 3) == 0) {
        for (const auto &signal : signals) {
            if (word.equals(signal.name)) {
                status.kind = Status::signalled;
                status.value = signal.number;
                return true;
            }
        }
        return false;
    }
    // Three digits at most keep the sum at 999 or less, so it cannot overflow before the test
    // against 255. Leading zeros are accepted: 007 is 7.
    if (word.size == 0 || word.size > 3)
        return false;
    int value = 0;
    for (size_t i = 0; i < word.size; i++) {
        if (word.data[i] < '0' || word.data[i] > '9')
            return false;
        value = value * 10 + (word.data[i] - '0');
    }
    if (value > 255)
        return false;
    status.kind = Status::exited;
    status.value = value;
    return true;
}

} // namespace

// The string returned belongs to the table above and lives as long as the program, so nobody frees
// it.
const char *signal_name(int number)
{
    for (const auto &signal : signals) {
        if (signal.number == number)
            return signal.name;
    }
    return nullptr;
}

const char *received_word(Received received)
{
    for (const auto &name : receiveds) {
        if (name.value == received)
            return name.name;
    }
    return "any";
}

// A signal without a name in the table is still written, as in "signal 50", though parse_status
// has no form that reads this back.
void status_word(Bytes &out, Status status)
{
    switch (status.kind) {
    case Status::none: out.append("-"); break;
    case Status::exited: out.format("%d", status.value); break;
    case Status::hung: out.append("hang"); break;
    case Status::signalled:
        if (const char *name = signal_name(status.value))
            out.append(name);
        else
            out.format("signal %d", status.value);
        break;
    }
}

int find_platform(const Table &table, const char *name)
{
    // Looks at counted entries alone. read_cases relies on this when it checks a new platform's
    // name for a duplicate: the name is already in the next slot but not yet counted.
    for (int i = 0; i < table.platform_count; i++) {
        if (table.platforms[i].name.equals(name))
            return i;
    }
    return -1;
}

int find_case(const Table &table, const char *name)
{
    for (int i = 0; i < table.case_count; i++) {
        if (table.cases[i].name.equals(name))
            return i;
    }
    return -1;
}

const Difference *known_difference(const Table &table, int case_index)
{
    // At most one entry can match, as read_known refuses a second line for the same case. The
    // pointer leads into TABLE and is good for as long as that is.
    for (int i = 0; i < table.known_count; i++) {
        if (table.known[i].case_index == case_index)
            return &table.known[i];
    }
    return nullptr;
}

// The table:
//   platform NAME REPORT
//   NAME STATUS... INPUT OUTPUT START RECEIVED [ARGUMENT...]
// with a STATUS for each platform, in the order the platforms come.
bool read_cases(const char *path, Table &table, Bytes &error)
{
    Reader in(path, error);
    if (!in.open())
        return false;
    Bytes word;
    while (in.next_line()) {
        if (!in.word(word, "a case's name"))
            return false;
        // The first word decides what the line is, so no case can be called platform.
        if (word.equals("platform")) {
            // Each case has one status for each platform, so the number of platforms has to be
            // settled before the first case is read.
            if (table.case_count)
                return in.fail("a platform after the cases");
            if (table.platform_count == max_platforms)
                return in.fail("more platforms than the checker holds");
            Platform &platform = table.platforms[table.platform_count];
            if (!in.word(platform.name, "the platform's name") || !in.word(platform.report, "its report"))
                return false;
            if (find_platform(table, platform.name.text()) >= 0)
                return in.fail("a platform named twice", &platform.name);
            if (!in.at_end())
                return in.fail("more than a platform's name and its report");
            table.platform_count++;
            continue;
        }
        if (!table.platform_count)
            return in.fail("a case before the platforms");
        if (table.case_count == max_cases)
            return in.fail("more cases than the checker holds");
        // Checked before the name is moved into the case, while WORD still holds it for the
        // message.
        if (find_case(table, word.text()) >= 0)
            return in.fail("a case named twice", &word);
        Case &c = table.cases[table.case_count];
        c.name = std::move(word);
        // The result is not used; the call is there for what it does to the buffer. The writer
        // prints name.data with %s, which needs a NUL at its end.
        c.name.text();
        // Position i ties a status to platforms[i]. With two platforms, "x 0 - file pipe plain
        // report" expects exit status 0 on the first, does not apply on the second, and has no
        // arguments.
        for (int i = 0; i < table.platform_count; i++) {
            if (!in.word(word, "a platform's status"))
                return false;
            if (!parse_status(word, c.status[i], false))
                return in.fail("not a status (a number, a signal's name or -)", &word);
        }
        // The columns are read from left to right by the order in which || evaluates, and the
        // first failure ends it with its message already set.
        if (!column(in, inputs, c.input, "standard input") || !column(in, outputs, c.output, "standard output") ||
            !column(in, starts, c.start, "start") || !column(in, receiveds, c.received, "output to receive"))
            return false;
        while (!in.at_end()) {
            if (!in.word(word, "an argument"))
                return false;
            c.arguments.add(word);
        }
        table.case_count++;
    }
    // A file of comments and platforms alone is an error, so that a check of nothing cannot pass
    // for a good one.
    if (!table.case_count) {
        error.format("%s: no cases", path);
        return false;
    }
    return true;
}

// An expectation file: a line for each case a launcher gives otherwise,
//   CASE FIELD=VALUE... WHY
// where each FIELD=VALUE says what it gives instead (status=S|S...,
// stdout=RECEIVED or any, stderr=any), and the rest of the line says why.
bool read_known(const char *path, Table &table, int platform, Bytes &error)
{
    Reader in(path, error);
    if (!in.open())
        return false;
    Bytes word;
    while (in.next_line()) {
        if (!in.word(word, "a case's name"))
            return false;
        int index = find_case(table, word.text());
        // The index is tested before it is used, as -1 would reach outside the array. A case that
        // does not apply on this platform is refused like an unknown one.
        if (index < 0 || table.cases[index].status[platform].kind == Status::none)
            return in.fail("no such case on this platform", &word);
        // This also bounds known_count: with one difference for each case at most, there can be no
        // more of them than cases, and both arrays hold max_cases.
        if (known_difference(table, index))
            return in.fail("a case named twice", &word);
        Difference &known = table.known[table.known_count];
        known.case_index = index;
        bool any = false;
        // Words with = are fields, and the first word without one starts the reason. In "x
        // status=1|SIGPIPE stdout=any stops early", two fields are read, then p goes back to the
        // start of "stops" and the reason is "stops early".
        for (;;) {
            in.skip_blanks();
            const char *before = in.p;
            if (!in.word(word, "why it differs"))
                return false;
            const char *equals = static_cast<const char *>(memchr(word.data, '=', word.size));
            if (!equals) {
                in.p = before;
                break;
            }
            Bytes value;
            // The length of the field's name. All three names have six letters, so the one length
            // serves each test, and it is checked before memcmp reads that far.
            size_t key = equals - word.data;
            value.append(equals + 1, word.size - key - 1);
            if (key == 6 && memcmp(word.data, "status", 6) == 0 && !known.status_count) {
                const char *p = value.text();
                // Splits the value at each bar: 1|SIGPIPE gives 1, then SIGPIPE. The body runs at
                // least once, so an empty value, or an empty piece between two bars, reaches
                // parse_status and is refused.
                do {
                    const char *bar = strchr(p, '|');
                    Bytes one;
                    one.append(p, bar ? bar - p : strlen(p));
                    // Tested before the slot is taken, as the call below raises the count while it
                    // picks the slot.
                    if (known.status_count == max_statuses)
                        return in.fail("more statuses than the checker holds");
                    if (!parse_status(one, known.statuses[known.status_count++], true))
                        return in.fail("not a status (a number, a signal's name or hang)", &one);
                    p = bar ? bar + 1 : nullptr;
                } while (p);
            } else if (key == 6 && memcmp(word.data, "stdout", 6) == 0 && !known.received_set) {
                if (value.equals("any"))
                    known.received = Received::any;
                else if (!lookup(receiveds, value, known.received))
                    return in.fail("no such output to receive", &value);
                known.received_set = true;
            } else if (key == 6 && memcmp(word.data, "stderr", 6) == 0 && !known.stderr_any) {
                if (!value.equals("any"))
                    return in.fail("stderr= takes any", &value);
                known.stderr_any = true;
            } else {
                return in.fail("not one of status=, stdout= and stderr=, or one given twice", &word);
            }
            any = true;
        }
        // A reason alone would name no field to replace, so at least one is required.
        if (!any)
            return in.fail("nothing it gives instead (status=, stdout=, stderr=)");
        // Why: the rest of the line as it is written.
        const char *stop = in.end;
        // Drops trailing blanks, and the carriage return of a line that ends in CR LF, so that the
        // reason can be put inside a line of the reports.
        while (stop != in.p && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r'))
            stop--;
        known.why.append(in.p, stop - in.p);
        table.known_count++;
    }
    return true;
}
