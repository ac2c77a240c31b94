// hallo-check: runs a command that starts hallo (a launcher, and the
// program's path or image) in every case of its table, and says of each
// whether it gave back what the program gives: every byte of standard
// output, the exit status, and nothing on standard error.
//
//   hallo-check [OPTION...] [--] COMMAND [ARG...]
//
// Its status: 0 when every case gave what the program gives (or what an
// expectation file says the launcher gives instead), 1 when one did not,
// 2 for a usage error, a data file that is not as it must be, or a command
// that cannot start: never the program's own 1 passed on.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "bytes.h"
#include "run.h"
#include "table.h"
#include "verdict.h"

#ifndef HALLO_CHECK_VERSION
#error "the build defines HALLO_CHECK_VERSION, the project's version"
#endif
#ifndef HALLO_CHECK_DATA
#error "the build defines HALLO_CHECK_DATA, the data's folder relative to the program's"
#endif

namespace {

constexpr int usage_status = 2;
constexpr int default_time_limit = 10;

const char usage[] =
    "usage: hallo-check [OPTION...] [--] COMMAND [ARG...]\n"
    "Runs COMMAND, which starts hallo, in every case of hallo-check's table,\n"
    "and says of each whether it gave back what hallo gives.\n"
    "\n"
    "  --platform NAME     the platform whose program COMMAND runs: linux (the\n"
    "                      default), windows or wasi\n"
    "  --expect FILE|NAME  the launcher's known differences: a file, or the\n"
    "                      name of one shipped with hallo-check (podman, docker,\n"
    "                      ctr, wine, runner); may be given more than once\n"
    "  --case NAME         run this case only; may be given more than once\n"
    "  --list              list the cases of the platform, and run none\n"
    "  --tap               write TAP, also at a terminal\n"
    "  --junit FILE        also write the verdicts to FILE as JUnit XML\n"
    "  --time-limit SECONDS\n"
    "                      how long a case may run before it counts as hung\n"
    "                      (10)\n"
    "  --help, --version\n"
    "\n"
    "Status: 0 when every case gives what hallo gives, 1 when one does not,\n"
    "2 for a usage error or a command that cannot start.\n";

[[noreturn]] void usage_error(const char *what, const char *word = nullptr)
{
    if (word)
        dprintf(2, "hallo-check: %s: %s\n", what, word);
    else
        dprintf(2, "hallo-check: %s\n", what);
    dprintf(2, "Try 'hallo-check --help'.\n");
    exit(usage_status);
}

[[noreturn]] void give_up(const Bytes &error)
{
    dprintf(2, "hallo-check: %.*s\n", static_cast<int>(error.size), error.data);
    exit(usage_status);
}

// The folder of the checker's data: the table and the expectation files,
// where the install puts them beside the program (HALLO_CHECK_DATA, from
// the program's own folder), found from the program that runs.
void data_folder(Bytes &folder)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        Bytes error;
        error.format("cannot tell where hallo-check is, to find its data: %s", strerror(errno));
        give_up(error);
    }
    self[n] = '\0';
    char *slash = strrchr(self, '/');
    folder.append(self, slash ? slash - self : 0);
    folder.append("/" HALLO_CHECK_DATA);
}

struct Options {
    const char *platform = "linux";
    const char *expect[8];
    int expect_count = 0;
    const char *cases[max_cases];
    int case_count = 0;
    bool list = false;
    bool tap = false;
    const char *junit = nullptr;
    int time_limit = default_time_limit;
    char **command = nullptr;
    int command_count = 0;
};

// An option's value: --name VALUE or --name=VALUE.
const char *value_of(const char *name, char **argv, int &i, int argc)
{
    size_t length = strlen(name);
    if (strncmp(argv[i], name, length) != 0)
        return nullptr;
    if (argv[i][length] == '=')
        return argv[i] + length + 1;
    if (argv[i][length] != '\0')
        return nullptr;
    if (i + 1 == argc)
        usage_error("an option without its value", name);
    return argv[++i];
}

Options parse(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; i++) {
        const char *arg = argv[i];
        const char *value;
        if (strcmp(arg, "--") == 0) {
            i++;
            break;
        }
        if (arg[0] != '-' || arg[1] == '\0')
            break;
        if (strcmp(arg, "--help") == 0) {
            fputs(usage, stdout);
            exit(0);
        } else if (strcmp(arg, "--version") == 0) {
            printf("hallo-check %s\n", HALLO_CHECK_VERSION);
            exit(0);
        } else if (strcmp(arg, "--list") == 0) {
            options.list = true;
        } else if (strcmp(arg, "--tap") == 0) {
            options.tap = true;
        } else if ((value = value_of("--platform", argv, i, argc))) {
            options.platform = value;
        } else if ((value = value_of("--expect", argv, i, argc))) {
            if (options.expect_count == 8)
                usage_error("more --expect files than hallo-check takes");
            options.expect[options.expect_count++] = value;
        } else if ((value = value_of("--case", argv, i, argc))) {
            if (options.case_count == max_cases)
                usage_error("more --case options than there are cases");
            options.cases[options.case_count++] = value;
        } else if ((value = value_of("--junit", argv, i, argc))) {
            options.junit = value;
        } else if ((value = value_of("--time-limit", argv, i, argc))) {
            char *end;
            errno = 0;
            long seconds = strtol(value, &end, 10);
            if (errno || end == value || *end || seconds < 1 || seconds > 86400)
                usage_error("--time-limit takes a number of seconds, from 1 to 86400", value);
            options.time_limit = static_cast<int>(seconds);
        } else {
            usage_error("no such option", arg);
        }
    }
    options.command = argv + i;
    options.command_count = argc - i;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    Options options = parse(argc, argv);
    if (!options.list && !options.command_count)
        usage_error("no COMMAND to check");

    // The table, and the launcher's known differences.
    Bytes folder, path, error;
    data_folder(folder);
    Table table;
    path.format("%.*s/cases.txt", static_cast<int>(folder.size), folder.data);
    if (!read_cases(path.text(), table, error))
        give_up(error);
    int platform = find_platform(table, options.platform);
    if (platform < 0) {
        Bytes names;
        for (int i = 0; i < table.platform_count; i++)
            names.format("%s%s", i ? ", " : "", table.platforms[i].name.data);
        error.format("no such platform: %s (the table has %s)", options.platform, names.text());
        give_up(error);
    }
    for (int i = 0; i < options.expect_count; i++) {
        const char *expect = options.expect[i];
        path.clear();
        // A name alone is a file shipped with the checker.
        if (strchr(expect, '/') || !*expect)
            path.append(expect);
        else
            path.format("%.*s/expect/%s.txt", static_cast<int>(folder.size), folder.data, expect);
        if (!read_known(path.text(), table, platform, error))
            give_up(error);
    }

    // The cases to run: every one that applies on the platform, or those
    // named.
    const Case *cases[max_cases];
    int count = 0;
    for (int i = 0; i < options.case_count; i++) {
        int index = find_case(table, options.cases[i]);
        if (index < 0 || table.cases[index].status[platform].kind == Status::none)
            usage_error("no such case on this platform", options.cases[i]);
        cases[count++] = &table.cases[index];
    }
    if (!options.case_count) {
        for (int i = 0; i < table.case_count; i++) {
            if (table.cases[i].status[platform].kind != Status::none)
                cases[count++] = &table.cases[i];
        }
    }
    if (options.list) {
        for (int i = 0; i < count; i++)
            printf("%s\n", cases[i]->name.data);
        return 0;
    }

    Command command{options.command, options.command_count, Bytes{}};
    if (!find_program(command, error))
        give_up(error);
    prepare_to_run();
    Bytes shown;
    command_text(shown, options.command, options.command_count);
    Verdict verdicts[max_cases];
    Writer writer{options.tap || !isatty(1) ? Format::tap : Format::person, table, cases, count, verdicts};
    writer.begin(shown.text(), options.platform);
    bool all_ok = true;
    for (int i = 0; i < count; i++) {
        Outcome outcome;
        if (!run_case(*cases[i], command, options.time_limit, outcome, error)) {
            if (writer.format == Format::tap)
                printf("Bail out! %.*s\n", static_cast<int>(error.size), error.data);
            fflush(stdout);
            give_up(error);
        }
        judge(table, platform, *cases[i], outcome, verdicts[i]);
        all_ok = all_ok && verdicts[i].kind != Verdict::not_ok;
        writer.verdict(i);
    }
    writer.end();
    if (options.junit && !writer.junit(options.junit, shown.text(), options.platform, error))
        give_up(error);
    return all_ok ? 0 : 1;
}
