#!/usr/bin/env bash
# The release command: two release builds from the same inputs in different build folders
# give the same unsigned installers (same SHA-256); installers signed with a throwaway
# self-signed certificate pass osslsigncode's verification, and with --timestamp carry an
# RFC 3161 timestamp from a server on 127.0.0.1; each release packs what its folders hold now
# (files replaced by older ones, a folder name with brackets, relative paths from the caller's
# folder), names the files that the catalogue leaves out, refuses a missing file and a payload
# too big for a 32-bit image, and leaves the previous release whole when it fails (a key that
# does not match the certificate, a timestamp server that does not answer); the winget
# manifests of --url-base are validated against the published schemas and read back against
# the program's sources, the released files and the entry that a real install writes under
# Wine.
#   release_test.sh WORK_DIR [BUILD_DIR]
# BUILD_DIR is the Windows build whose Wine prefix template the install uses (default: one of
# the test's own below WORK_DIR). The schemas are read from ../shared/winget beside the project;
# where they are not there, the output says that the schema check did not run.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "$1")
wine_build=$(realpath -m "${2:-$work/wine-build}")
rm -rf "$work"; mkdir -p "$work"
fail=0
# What this run could not check, for the test command's closing lines (a passing test's output
# is not shown there).
not_run=$(dirname "$work")/release-test.not-run
rm -f "$not_run"
skipped() { echo "NOT RUN: $*"; echo "$*" >>"$not_run"; }
pack=$work/build-a/host/mixarro-pack
url_base=https://downloads.qx-audio.example/mixarro/releases

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=QX-Audio Software test signing" >/dev/null 2>&1 || { echo "openssl failed"; exit 1; }
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/other-key.pem" -out "$work/other.pem" \
  -days 2 -subj "/CN=Someone else" >/dev/null 2>&1 || { echo "openssl failed"; exit 1; }

# Runs the release command from folder $1 with the remaining arguments; its output in $work/$2.log.
release_in() {
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && bash "$src/tools/release.sh" "$@") >"$work/$name.log" 2>&1
}

# Every file of a folder with its SHA-256, to tell whether a release folder changed.
listing() { (cd "$1" && find . -type f -exec sha256sum {} + | sort -k2); }

# 0 when the installer $1 carries exactly the payload that folder $2 packs into (edition $3).
carries() {
  "$pack" pack --edition "$3" --from "$2" --out "$work/expected.blob" >/dev/null 2>&1 || return 1
  /usr/bin/python3 -c 'import sys; sys.exit(open(sys.argv[2], "rb").read() not in open(sys.argv[1], "rb").read())' \
    "$1" "$work/expected.blob"
}

release_in "$src" a --build "$work/build-a" --out "$work/out-a" --url-base "$url_base" \
  || { tail -20 "$work/a.log"; exit 1; }
grep -q "warning: no certificate given" "$work/a.log" || { echo "no warning for an unsigned release"; fail=1; }
release_in "$src" b --build "$work/build-b" --out "$work/out-b" || { tail -20 "$work/b.log"; exit 1; }
if cmp -s "$work/out-a/SHA256SUMS" "$work/out-b/SHA256SUMS"; then
  echo "two unsigned release builds agree:"; cat "$work/out-a/SHA256SUMS"
else
  echo "two release builds differ:"; diff "$work/out-a/SHA256SUMS" "$work/out-b/SHA256SUMS"; fail=1
fi
(cd "$work/out-a" && sha256sum -c --quiet SHA256SUMS) || { echo "SHA256SUMS does not match the files"; fail=1; }
[ ! -e "$work/out-b/winget" ] || { echo "a release without --url-base wrote winget manifests"; fail=1; }

# The timestamp server: a CA of its own, a signer for time stamping, openssl ts behind HTTP.
tsa=$work/tsa
mkdir -p "$tsa"
{
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tsa/ca.key" -out "$tsa/ca.pem" -days 2 \
    -subj "/CN=Test timestamp root" &&
    openssl req -newkey rsa:2048 -nodes -keyout "$tsa/tsa.key" -out "$tsa/tsa.csr" \
      -subj "/CN=Test timestamp server" &&
    printf 'extendedKeyUsage=critical,timeStamping\nkeyUsage=critical,digitalSignature\n' >"$tsa/ext" &&
    openssl x509 -req -in "$tsa/tsa.csr" -CA "$tsa/ca.pem" -CAkey "$tsa/ca.key" -CAcreateserial \
      -days 2 -extfile "$tsa/ext" -out "$tsa/tsa.pem"
} >/dev/null 2>&1 || { echo "openssl failed to make the timestamp server's certificates"; exit 1; }
echo 01 >"$tsa/serial"
cat >"$tsa/ts.cnf" <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $tsa/serial
crypto_device = builtin
signer_cert = $tsa/tsa.pem
certs = $tsa/ca.pem
signer_key = $tsa/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
/usr/bin/python3 "$src/tests/release/tsa.py" "$tsa/ts.cnf" "$tsa/port" 2>"$tsa/server.log" &
tsa_pid=$!
trap 'kill $tsa_pid 2>/dev/null' EXIT
for _ in $(seq 1 100); do [ -s "$tsa/port" ] && break; sleep 0.1; done
[ -s "$tsa/port" ] || { echo "the timestamp server did not start"; cat "$tsa/server.log"; exit 1; }
ts_url=http://127.0.0.1:$(cat "$tsa/port")

release_in "$src" s --build "$work/build-a" --out "$work/out-signed" \
  --cert "$work/cert.pem" --key "$work/key.pem" || { tail -20 "$work/s.log"; exit 1; }
release_in "$src" t --build "$work/build-a" --out "$work/out-stamped" \
  --cert "$work/cert.pem" --key "$work/key.pem" --timestamp "$ts_url" --url-base "$url_base" \
  || { tail -20 "$work/t.log"; exit 1; }
for edition in Indigo Cobalt; do
  f=$work/out-signed/MixarroSetup-$edition.exe
  if osslsigncode verify -CAfile "$work/cert.pem" -in "$f" >"$work/verify-$edition.log" 2>&1; then
    echo "$edition: signature verified"
  else
    echo "$edition: signature NOT verified"; tail -5 "$work/verify-$edition.log"; fail=1
  fi
  grep -q "Timestamp time:" "$work/verify-$edition.log" &&
    { echo "$edition: a release without --timestamp carries a timestamp"; fail=1; }
  cmp -s "$f" "$work/out-a/MixarroSetup-$edition.exe" && { echo "$edition: signed file equals the unsigned one"; fail=1; }
  f=$work/out-stamped/MixarroSetup-$edition.exe
  osslsigncode verify -CAfile "$work/cert.pem" -TSA-CAfile "$tsa/ca.pem" -in "$f" \
    >"$work/verify-ts-$edition.log" 2>&1
  if [ $? = 0 ] && grep -q "^Timestamp Server Signature verification: ok" "$work/verify-ts-$edition.log" &&
    grep -q "Issuer: /CN=Test timestamp root" "$work/verify-ts-$edition.log"; then
    echo "$edition: timestamped by the server on 127.0.0.1 ($(grep -m1 'Timestamp time:' "$work/verify-ts-$edition.log" | sed 's/^[[:space:]]*//'))"
  else
    echo "$edition: timestamp NOT verified"; grep -iE "timestamp|fail|error" "$work/verify-ts-$edition.log" | head; fail=1
  fi
done

# The payload folders: copies of the sample payloads, under names with brackets, given as
# paths relative to the folder the command is started from.
caller=$work/caller
mkdir -p "$caller" "$work/in"
indigo_dir="$work/in/Indigo [3.0.2.8]"
cobalt_dir="$work/in/Cobalt (2.0.6.2) {test}"
cp -a "$work/build-a/sample-payload/Indigo" "$indigo_dir"
cp -a "$work/build-a/sample-payload/Cobalt" "$cobalt_dir"
rel=(--build "$work/build-a" --indigo "../in/Indigo [3.0.2.8]" --cobalt "../in/Cobalt (2.0.6.2) {test}")
older=$work/older-readme.txt
printf 'A readme written long ago, put back with its date.\r\n' >"$older"
touch -d '2001-02-03 04:05:06' "$older"

# Each case: its name, what it does to the folders before the release, and what it expects.
#   case                 expect   what the release's output must say
cases=(
  "relative-brackets     ok       -"
  "older-file            ok       -"
  "older-file-unchanged  ok       -"
  "extra-files           ok       notes.txt"
  "missing-file          refused  lacks 1 file(s) of the catalogue"
  "too-big               refused  a 32-bit program's image holds at most"
  "signing-failure       refused  signing failed"
  "timestamp-unreachable refused  signing failed"
)
for row in "${cases[@]}"; do
  read -r name expect says <<<"$row"
  says=${row#*"$expect"}; says=${says#"${says%%[![:space:]]*}"}
  before=$( [ -d "$caller/out" ] && listing "$caller/out")
  extra_args=()
  case $name in
    older-file) cp -p "$older" "$indigo_dir/readme.txt" ;;
    extra-files) echo "not for the installer" >"$indigo_dir/notes.txt"
                 mkdir -p "$indigo_dir/docs"; echo x >"$indigo_dir/docs/extra.txt" ;;
    missing-file) mv "$indigo_dir/MXStreamScope.exe" "$work/MXStreamScope.exe" ;;
    too-big) mv "$work/MXStreamScope.exe" "$indigo_dir/MXStreamScope.exe"
             cp "$indigo_dir/mixarro8.exe" "$work/mixarro8.exe"
             truncate -s 2G "$indigo_dir/mixarro8.exe" ;;
    signing-failure) mv "$work/mixarro8.exe" "$indigo_dir/mixarro8.exe"
                     extra_args=(--cert "$work/other.pem" --key "$work/key.pem") ;;
    timestamp-unreachable) extra_args=(--cert "$work/cert.pem" --key "$work/key.pem"
                                       --timestamp http://127.0.0.1:1) ;;
  esac
  release_in "$caller" "case-$name" "${rel[@]}" --out out "${extra_args[@]}"
  rc=$?
  log=$work/case-$name.log
  ok=1
  if [ "$expect" = ok ]; then
    [ $rc = 0 ] || ok=0
    carries "$caller/out/MixarroSetup-Indigo.exe" "$indigo_dir" Indigo || ok=0
    carries "$caller/out/MixarroSetup-Cobalt.exe" "$cobalt_dir" Cobalt || ok=0
  else
    [ $rc != 0 ] || ok=0
    [ "$(listing "$caller/out")" = "$before" ] || { ok=0; echo "$name: the previous release changed"; }
  fi
  [ "$says" = - ] || grep -qF -- "$says" "$log" || ok=0
  [ "$name" != extra-files ] || grep -qF "docs/extra.txt" "$log" || ok=0
  leftovers=$(find "$caller" -maxdepth 1 -name '.out.*')
  [ -z "$leftovers" ] || { ok=0; echo "$name: left behind: $leftovers"; }
  if [ $ok = 1 ]; then
    printf '%-22s %-8s ok (exit %s)\n' "$name" "$expect" "$rc"
  else
    printf '%-22s %-8s FAILED (exit %s, expected %s with "%s"); its output:\n' "$name" "$expect" "$rc" "$expect" "$says"
    sed 's/^/    /' "$log" | tail -15
    fail=1
  fi
done

# The winget manifests: the schemas, the sources, the files; and the entry of a real install.
schemas=$src/../shared/winget/1.12.0
entry_args=()
if [ "${MIXARRO_CAN_RUN_32BIT:-1}" = 1 ]; then
  for edition in Indigo Cobalt; do
    (
      program=$wine_build/MixarroSetup-$edition.exe
      source "$src/tests/wine/own_prefix.sh" "release-$edition"
      "$WINE" "$work/out-a/MixarroSetup-$edition.exe" -h -i </dev/null >/dev/null 2>&1
      rc=$?
      "$WINESERVER" -k >/dev/null 2>&1; "$WINESERVER" -w >/dev/null 2>&1
      cp "$WINEPREFIX/system.reg" "$work/entry-$edition.reg"
      echo "$edition: the released installer's -h -i under Wine: exit $rc"
      exit $rc
    ) || fail=1
    entry_args+=(--entry "$edition=$work/entry-$edition.reg")
  done
else
  skipped "the install under Wine that the winget manifests' entry is compared with (no 32-bit code here)"
fi
[ -d "$schemas" ] || skipped "the winget manifests' schema check (no published schemas at $schemas)"
/usr/bin/python3 "$src/tests/release/winget_check.py" "$src" "$work/out-a" "$url_base" "$schemas" \
  "${entry_args[@]}" || fail=1
# The manifests of a signed and timestamped release give the digest of the file as released.
/usr/bin/python3 "$src/tests/release/winget_check.py" "$src" "$work/out-stamped" "$url_base" "$schemas" \
  >"$work/stamped-manifests.log" 2>&1 || { echo "the timestamped release's manifests:"; grep -v '^ok' "$work/stamped-manifests.log"; fail=1; }
grep -q "^ok   Indigo: InstallerSha256 of the released file" "$work/stamped-manifests.log" &&
  echo "the timestamped release's manifests give the signed files' digests"
# The check itself: a manifest with a response that winget does not know, and one that lost a
# return code of the results table, must both fail.
if [ -d "$schemas" ]; then
  for broken in response code; do
    cp -a "$work/out-a" "$work/out-broken"
    f=$work/out-broken/winget/QX-Audio.Mixarro.Indigo/QX-Audio.Mixarro.Indigo.installer.yaml
    if [ $broken = response ]; then
      sed -i '0,/ReturnResponse: .*/s//ReturnResponse: retryLater/' "$f"
    else
      sed -i '/InstallerReturnCode: -30/,+1d' "$f"
    fi
    if /usr/bin/python3 "$src/tests/release/winget_check.py" "$src" "$work/out-broken" "$url_base" \
      "$schemas" >"$work/broken-$broken.log" 2>&1; then
      echo "the manifest check passed a manifest with a broken $broken"; fail=1
    else
      echo "the manifest check fails a manifest with a broken $broken: $(grep -m1 FAIL "$work/broken-$broken.log")"
    fi
    rm -rf "$work/out-broken"
  done
fi
echo "the Indigo installer manifest:"
sed 's/^/    /' "$work/out-a/winget/QX-Audio.Mixarro.Indigo/QX-Audio.Mixarro.Indigo.installer.yaml"

[ $fail = 0 ] && rm -rf "$work"
exit $fail
