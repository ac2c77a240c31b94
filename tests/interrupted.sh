#!/bin/bash
# interrupted.sh GPG OPTION FILES FOLDER... -- COMMAND...: runs COMMAND, which
# signs release files in its scratch folder and then copies them into the
# FOLDERs, and stops it as Ctrl-C would, once gpg is called with OPTION
# (rpmsign's -sbo, or --detach-sign for a detached signature): gpg, first on
# PATH, is a stand-in that then interrupts its whole process group, and is
# GPG otherwise. COMMAND's scratch folder is in a folder of this run's own
# under /tmp (HALLO_SCRATCH_ROOT), short as rpm needs it. COMMAND must fail,
# and leave nothing: nothing in that folder, and nothing named as FILES (a
# find -name pattern) in the FOLDERs.
set -eu
gpg=$1 option=$2 files=$3
shift 3
folders=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    folders+=("$1")
    shift
done
[ "$#" -gt 1 ] || { echo "usage: interrupted.sh GPG OPTION FILES FOLDER... -- COMMAND..." >&2 && exit 2; }
shift
root=$(mktemp -d /tmp/hallo-interrupted.XXXXXXXX)
trap 'rm -rf "$root"' EXIT
rm -rf "${folders[@]}"
mkdir -p "$root/scratch" "$root/bin"
cat >"$root/bin/gpg" <<GPG
#!/bin/bash
case " \$* " in
    *" $option "*) touch "$root/interrupted" && kill -INT 0 && sleep 10 ;;
esac
exec "$gpg" "\$@"
GPG
chmod 755 "$root/bin/gpg"
if setsid --wait env PATH="$root/bin:$PATH" HALLO_SCRATCH_ROOT="$root/scratch" "$@"; then
    echo "it was not interrupted"
    exit 1
fi
[ -e "$root/interrupted" ] || { echo "it failed before gpg was called with $option" && exit 1; }
left=$(ls -A "$root/scratch"; find "${folders[@]}" -type f -name "$files" 2>/dev/null || true)
if [ -n "$left" ]; then
    printf 'left behind:\n%s\n' "$left"
    exit 1
fi
echo "interrupted as gpg was called with $option, and nothing is left"
