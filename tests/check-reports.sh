#!/bin/bash
# check-reports.sh [--passes] CHECKER... -- COMMAND...: what hallo-check,
# started by CHECKER... (with its options), writes of its run of COMMAND, as
# the tools of its readers read it: its TAP, by Perl's TAP::Parser (as prove
# reads it), and its JUnit XML, by xmllint. Both parse, and name the same
# cases: each not ok is a failure, each known difference that showed a TODO
# and skipped. With --passes, no case is not ok, and the checker exits 0.
set -eu
passes=false
if [ "$1" = --passes ]; then
    passes=true
    shift
fi
. "$(dirname "$0")/expect.sh"
split_command "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"${checker[@]}" --tap --junit "$work/junit.xml" -- "${command[@]}" >"$work/tap" || status=$?
[ "$status" = 0 ] || [ "$status" = 1 ] || { cat "$work/tap" && echo "hallo-check exited with $status" && exit 1; }

# A line for each test, "NAME ok", "NAME not-ok" or "NAME todo" (a TODO that
# is not ok), then what the parser says of the whole.
perl -MTAP::Parser -e '
    local $/;
    my $parser = TAP::Parser->new({ tap => <STDIN> });
    while (my $result = $parser->next) {
        next unless $result->is_test;
        my $name = $result->description =~ s/^- //r;
        my $verdict = $result->is_actual_ok ? "ok" : $result->has_todo ? "todo" : "not-ok";
        print "$name $verdict\n";
    }
    printf "version %s, plan %s, run %d, parse errors: %s\n", $parser->version, $parser->plan,
        $parser->tests_run, join("; ", $parser->parse_errors) || "none";
' <"$work/tap" >"$work/tap-verdicts"
summary=$(tail -n 1 "$work/tap-verdicts")
sed -i '$d' "$work/tap-verdicts"
count=$(wc -l <"$work/tap-verdicts")
expect "what TAP::Parser says of the whole" "version 13, plan 1..$count, run $count, parse errors: none" "$summary"

xmllint --noout "$work/junit.xml"
# names XPATH: the names of the test cases that XPATH finds, a line each.
names() {
    { xmllint --xpath "$1" "$work/junit.xml" 2>/dev/null || true; } | sed -n 's/^ *name="\(.*\)"$/\1/p'
}
tap_names() {
    awk -v verdict="$1" '$2 == verdict { print $1 }' "$work/tap-verdicts"
}
expect "the test cases, as TAP has them" "$(awk '{ print $1 }' "$work/tap-verdicts")" \
    "$(names '/testsuite/testcase/@name')"
expect "the failures, TAP's not ok" "$(tap_names not-ok)" "$(names '/testsuite/testcase[failure]/@name')"
expect "the skipped, TAP's TODO" "$(tap_names todo)" "$(names '/testsuite/testcase[skipped]/@name')"
attribute() {
    xmllint --xpath "string(/testsuite/@$1)" "$work/junit.xml"
}
expect "the suite's counts: tests, failures, skipped" \
    "$count $(tap_names not-ok | wc -l) $(tap_names todo | wc -l)" \
    "$(attribute tests) $(attribute failures) $(attribute skipped)"
echo "TAP::Parser and xmllint read $count cases, $(tap_names not-ok | wc -l) not ok and $(tap_names todo | wc -l) known"
if [ "$passes" = true ] && [ "$status" != 0 ]; then
    cat "$work/tap"
    echo "hallo-check found cases not ok: $(tap_names not-ok | paste -sd ' ')"
    exit 1
fi
