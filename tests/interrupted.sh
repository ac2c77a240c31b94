#!/bin/bash
# interrupted.sh GPG WORK DIRECTORY COMMAND...: runs COMMAND, a packing
# that signs an RPM into WORK and then DIRECTORY, and stops it as Ctrl-C
# would, once rpmsign has gpg sign: gpg, first on PATH, is a stand-in that
# then interrupts its whole process group, and is GPG otherwise. The
# packing's scratch folder is in a folder of this run's own under /tmp
# (HALLO_SCRATCH_ROOT), short as rpm needs it. The packing must fail, and
# leave nothing: nothing in that folder, and no RPM in WORK or DIRECTORY.
set -eu
gpg=$1 work=$2 directory=$3
shift 3
root=$(mktemp -d /tmp/hallo-interrupted.XXXXXXXX)
trap 'rm -rf "$root"' EXIT
rm -rf "$work" "$directory"
mkdir -p "$root/scratch" "$root/bin"
cat >"$root/bin/gpg" <<GPG
#!/bin/bash
case " \$* " in
    *" -sbo "*) touch "$root/interrupted" && kill -INT 0 && sleep 10 ;;
esac
exec "$gpg" "\$@"
GPG
chmod 755 "$root/bin/gpg"
if setsid --wait env PATH="$root/bin:$PATH" HALLO_SCRATCH_ROOT="$root/scratch" "$@"; then
    echo "the packing was not interrupted"
    exit 1
fi
[ -e "$root/interrupted" ] || { echo "the packing failed before rpmsign signed" && exit 1; }
left=$(ls -A "$root/scratch"; find "$work" "$directory" -name '*.rpm' 2>/dev/null)
if [ -n "$left" ]; then
    printf 'left behind:\n%s\n' "$left"
    exit 1
fi
echo "interrupted as rpmsign signed, and nothing is left"
