#!/usr/bin/env bash
# The release command: builds both 32-bit editions from a payload folder per edition into one
# output folder, with a SHA-256 list, signs them with Authenticode when a certificate and its
# key are given (countersigned by an RFC 3161 timestamp server with --timestamp), and writes a
# winget manifest per edition when the download address is given.
#   tools/release.sh [--indigo DIR] [--cobalt DIR] [--out DIR] [--cert CERT.pem --key KEY.pem]
#                    [--timestamp URL] [--url-base URL] [--build DIR]
# Without --indigo/--cobalt the sample payloads are used. Relative paths are the caller's. The
# same inputs give the same unsigned installers, byte for byte, whatever the build folder
# (default build/release). Whether a payload is packed again is decided by the folder's content
# (names, sizes, digests), never by dates. The release is made in a fresh folder beside the
# output folder and takes its place only when it is whole: a failure leaves the previous
# release as it was.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: tools/release.sh [--indigo DIR] [--cobalt DIR] [--out DIR]" \
    "[--cert CERT.pem --key KEY.pem] [--timestamp URL] [--url-base URL] [--build DIR]" >&2
  exit 2
}
# A path given on the command line, as the caller means it: from the caller's folder.
caller_path() { realpath -m -- "$1"; }

indigo= cobalt= out=$root/dist cert= key= build=$root/build/release timestamp= url_base=
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --indigo) indigo=$(caller_path "$2") ;;
    --cobalt) cobalt=$(caller_path "$2") ;;
    --out) out=$(caller_path "$2") ;;
    --cert) cert=$(caller_path "$2") ;;
    --key) key=$(caller_path "$2") ;;
    --build) build=$(caller_path "$2") ;;
    --timestamp) timestamp=$2 ;;
    --url-base) url_base=$2 ;;
    *) usage ;;
  esac
  shift 2
done
fail() { echo "release: $*" >&2; exit 1; }
if { [ -n "$cert" ] && [ -z "$key" ]; } || { [ -z "$cert" ] && [ -n "$key" ]; }; then
  echo "release: --cert and --key go together" >&2; exit 2
fi
[ -z "$timestamp" ] || [ -n "$cert" ] || { echo "release: --timestamp needs --cert and --key" >&2; exit 2; }
case "$url_base" in
  '' | http://* | https://*) ;;
  *) echo "release: --url-base takes an http:// or https:// address" >&2; exit 2 ;;
esac
cd "$root"
bash tools/setup.sh >/dev/null

# The whole payload (catalogue and files) lies in the program's image, which a 32-bit program
# without large-address awareness maps whole into its 2 GiB of address space from its base at
# 4 MiB: a larger payload could never be loaded.
MAX_PAYLOAD_BYTES=$((2 * 1024 * 1024 * 1024 - 4 * 1024 * 1024))
CATALOGUE_ENTRY_SIZE=156
log=$build.log
mkdir -p "$build"
tmp=$(mktemp -d)
new=
cleanup() { rm -rf "$tmp"; [ -z "$new" ] || rm -rf "$new"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Each given folder is packed from a copy of its catalogue files in the build folder: a copy
# made afresh whenever the folder's content differs from it, with the previous blob thrown
# away, so that neither older dates nor odd characters in the folder's name hide a change.
args=()
for edition in Indigo Cobalt; do
  upper=${edition^^}
  src=$indigo; [ $edition = Cobalt ] && src=$cobalt
  if [ -n "$src" ]; then
    args+=(-DMIXARRO_PAYLOAD_DIR_$upper="$build/payload-input/$edition")
  else
    args+=(-UMIXARRO_PAYLOAD_DIR_$upper)
  fi
done
cmake --preset win32 -B "$build" "${args[@]}" >"$log" 2>&1 || { tail -30 "$log"; exit 1; }
cmake --build "$build" --target host_mixarro-pack host_mixarro-winget >>"$log" 2>&1 \
  || { tail -30 "$log"; exit 1; }

# "size sha256 name" of each catalogue file below folder $1, the names (host paths) read
# from $2, in catalogue order.
fingerprint() {
  local dir=$1 list=$2 path
  while IFS= read -r path; do
    printf '%s %s %s\n' "$(stat -L -c %s -- "$dir/$path")" \
      "$(sha256sum <"$dir/$path" | cut -c1-64)" "$path"
  done <"$list"
}

# Checks the folder $2 of edition $1 against its catalogue and copies it into the build
# folder when its content differs from the copy there.
stage() {
  local edition=$1 src=$2 dest=$build/payload-input/$1 paths=$tmp/$1.paths
  [ -d "$src" ] || fail "$edition: $src is not a folder"
  "$build/host/mixarro-pack" names --edition "$edition" | tr '\\' / >"$paths"
  LC_ALL=C sort "$paths" >"$tmp/$edition.sorted"
  (cd "$src" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) >"$tmp/$edition.present"
  local missing extra
  missing=$(LC_ALL=C comm -23 "$tmp/$edition.sorted" "$tmp/$edition.present")
  extra=$(LC_ALL=C comm -13 "$tmp/$edition.sorted" "$tmp/$edition.present")
  if [ -n "$missing" ]; then
    echo "release: $edition: $src lacks $(grep -c . <<<"$missing") file(s) of the catalogue:" >&2
    sed 's/^/  /' <<<"$missing" >&2
    exit 1
  fi
  if [ -n "$extra" ]; then
    echo "release: warning: $edition: $src holds $(grep -c . <<<"$extra") file(s) that the" \
      "catalogue does not name, left out of the installer:" >&2
    sed 's/^/  /' <<<"$extra" >&2
  fi
  local bytes
  bytes=$(cd "$src" && tr '\n' '\0' <"$paths" | xargs -0 stat -L -c %s -- | awk '{ s += $1 } END { printf "%d\n", s }')
  bytes=$((bytes + $(grep -c . "$paths") * CATALOGUE_ENTRY_SIZE))
  if [ "$bytes" -gt "$MAX_PAYLOAD_BYTES" ]; then
    fail "$edition: the payload would be $bytes bytes; a 32-bit program's image holds at most" \
      "$MAX_PAYLOAD_BYTES (2 GiB of address space less the 4 MiB below its base), so no" \
      "installer is made"
  fi
  fingerprint "$src" "$paths" >"$tmp/$edition.wanted"
  if [ -d "$dest" ] && fingerprint "$dest" "$paths" 2>/dev/null | cmp -s - "$tmp/$edition.wanted"; then
    return 0
  fi
  rm -f "$build/payload/$edition.blob"
  rm -rf "$dest"
  mkdir -p "$dest"
  local path
  while IFS= read -r path; do
    mkdir -p "$dest/$(dirname "$path")"
    cp -L -- "$src/$path" "$dest/$path"
  done <"$paths"
  fingerprint "$dest" "$paths" | cmp -s - "$tmp/$edition.wanted" ||
    fail "$edition: $src changed while it was copied; run the release again"
}
# Called as a plain command, so that any failure within ends the release.
if [ -n "$indigo" ]; then stage Indigo "$indigo"; fi
if [ -n "$cobalt" ]; then stage Cobalt "$cobalt"; fi

cmake --build "$build" -j2 --target MixarroSetup-Indigo MixarroSetup-Cobalt >>"$log" 2>&1 \
  || { tail -30 "$log"; exit 1; }

# The output folder is the release's own: it is replaced whole, so it may hold nothing else.
if [ -e "$out" ]; then
  [ -d "$out" ] || fail "$out is not a folder"
  strangers=$(cd "$out" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' |
    grep -vxE 'MixarroSetup-(Indigo|Cobalt)\.exe|SHA256SUMS|winget' || true)
  [ -z "$strangers" ] || fail "$out holds files that a release does not write ($(echo $strangers));" \
    "give an empty or new --out"
fi
parent=$(dirname "$out")
mkdir -p "$parent"
new=$(mktemp -d "$parent/.$(basename "$out").new.XXXXXX")
chmod 755 "$new"

for edition in Indigo Cobalt; do
  cp "$build/MixarroSetup-$edition.exe" "$new/MixarroSetup-$edition.exe"
  if [ -n "$cert" ]; then
    stamp=()
    [ -z "$timestamp" ] || stamp=(-ts "$timestamp")
    osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "QX-Audio Mixarro $edition Installer" \
      -i https://www.qx-audio.com/mixarro "${stamp[@]}" -in "$new/MixarroSetup-$edition.exe" \
      -out "$new/MixarroSetup-$edition.signed.exe" >"$tmp/sign.log" 2>&1 \
      || { cat "$tmp/sign.log" >&2; fail "$edition: signing failed; the previous release stays"; }
    mv "$new/MixarroSetup-$edition.signed.exe" "$new/MixarroSetup-$edition.exe"
  fi
done
[ -n "$cert" ] || echo "release: warning: no certificate given, the installers are not signed" >&2
(cd "$new" && sha256sum MixarroSetup-Indigo.exe MixarroSetup-Cobalt.exe > SHA256SUMS)

if [ -n "$url_base" ]; then
  for edition in Indigo Cobalt; do
    exe=$new/MixarroSetup-$edition.exe
    dir=$new/winget/QX-Audio.Mixarro.$edition
    mkdir -p "$dir"
    "$build/host/mixarro-winget" "$edition" "$exe" "$(sha256sum <"$exe" | cut -c1-64)" \
      "$url_base" "$dir" || fail "$edition: the winget manifest cannot be written"
  done
fi

# Into place: the previous release moves aside and goes only once the new one stands there.
old=
if [ -e "$out" ]; then
  old=$(mktemp -d "$parent/.$(basename "$out").old.XXXXXX")
  mv "$out" "$old/release"
fi
mv "$new" "$out"
new=
[ -z "$old" ] || rm -rf "$old"
cat "$out/SHA256SUMS"
