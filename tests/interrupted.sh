#!/bin/bash
# interrupted.sh ROOT GPG WORK DIRECTORY COMMAND...: runs COMMAND, a packing
# that signs an RPM into WORK and then DIRECTORY, and stops it as Ctrl-C
# would, once rpmsign has gpg sign: gpg, first on PATH, is a stand-in that
# then interrupts its whole process group, and is GPG otherwise. TMPDIR is
# ROOT/tmp, empty. The packing must fail, and leave nothing: no folder in
# TMPDIR, and no RPM in WORK or DIRECTORY.
set -eu
root=$1 gpg=$2 work=$3 directory=$4
shift 4
rm -rf "$root" "$work" "$directory"
mkdir -p "$root/tmp" "$root/bin"
cat >"$root/bin/gpg" <<GPG
#!/bin/bash
case " \$* " in
    *" -sbo "*) touch "$root/interrupted" && kill -INT 0 && sleep 10 ;;
esac
exec "$gpg" "\$@"
GPG
chmod 755 "$root/bin/gpg"
if setsid --wait env PATH="$root/bin:$PATH" TMPDIR="$root/tmp" "$@"; then
    echo "the packing was not interrupted"
    exit 1
fi
[ -e "$root/interrupted" ] || { echo "the packing failed before rpmsign signed" && exit 1; }
left=$(ls -A "$root/tmp"; find "$work" "$directory" -name '*.rpm' 2>/dev/null)
if [ -n "$left" ]; then
    printf 'left behind:\n%s\n' "$left"
    exit 1
fi
echo "interrupted as rpmsign signed, and nothing is left"
