#!/usr/bin/env bash
# Installs the release build with cmake --install into a staging folder and
# checks what lands where, makes the .deb with CPack, installs it with dpkg -i,
# converts the sample database with the installed program, runs lintian on
# the .deb (no error, no warning allowed), then removes the package again.
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh dpkg-dev fakeroot lintian
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
cmake --preset release >/dev/null
cmake --build --preset release --target ranzo32 ranzo_mate ranzo_docs -j 4 >/dev/null
version=$(sed -n 's/^project(ranzo32 VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/tmp}/ranzo32-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake --install build/release --prefix "$work/stage/usr" >/dev/null
for f in bin/ranzo32 bin/ranzo_mate share/man/man1/ranzo32.1.gz share/man/man1/ranzo_mate.1.gz \
  share/doc/ranzo32/README.md share/doc/ranzo32/copyright share/doc/ranzo32/changelog.gz; do
  [ -f "$work/stage/usr/$f" ] || { echo "cmake --install left no $f"; exit 1; }
done
for page in ranzo32 ranzo_mate; do
  zcat "$work/stage/usr/share/man/man1/$page.1.gz" | grep -q "ranzo32 $version" || { echo "the manual page of $page names another version"; exit 1; }
done
zcat "$work/stage/usr/share/man/man1/ranzo32.1.gz" | grep -qF '\-\-html' || { echo "the manual page has no --html"; exit 1; }

(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/ranzo32_"$version"_*.deb)
# Debian's own checks of the package; as root lintian wants to be told it may run.
lintian_out=$(lintian --allow-root --fail-on error,warning "$deb" 2>&1) || { echo "lintian: $lintian_out"; exit 1; }
$sudo dpkg -i "$deb" >/dev/null
trap '$sudo dpkg -r ranzo32 >/dev/null; rm -rf "$work"' EXIT
[ "$(command -v ranzo32)" = /usr/bin/ranzo32 ] || { echo "ranzo32 is not /usr/bin/ranzo32"; exit 1; }
[ "$(ranzo32 --version)" = "ranzo32 $version" ] || { echo "--version: $(ranzo32 --version)"; exit 1; }
[ "$(command -v ranzo_mate)" = /usr/bin/ranzo_mate ] || { echo "ranzo_mate is not /usr/bin/ranzo_mate"; exit 1; }
[ "$(echo '8k/9/8P/9/9/9/9/9/9 b G 1' | ranzo_mate | cut -d' ' -f1-2)" = "mate 1" ] || { echo "the installed ranzo_mate does not solve a 1-move mate"; exit 1; }
mkdir "$work/sample"
python3 tools/make_dia.py examples/sample.txt "$work/sample/tsume"
(cd "$work/sample" && ranzo32 tsume >/dev/null && ranzo32 --format=kif --encoding=utf-8 --sfen-list tsume >/dev/null)
ki2=$(ls "$work/sample"/*.KI2 | wc -l)
kifu=$(ls "$work/sample"/*.kifu | wc -l)
sfen=$(wc -l < "$work/sample/tsume.sfen")
[ "$ki2" -gt 0 ] && [ "$ki2" -eq "$kifu" ] && [ "$ki2" -eq "$sfen" ] || { echo "$ki2 KI2, $kifu kifu, $sfen SFEN lines"; exit 1; }
# The installed program writes what the build's does.
mkdir "$work/built" && cp "$work/sample"/tsume.dia "$work/sample"/tsume.tjn "$work/built/"
(cd "$work/built" && "$OLDPWD/build/release/ranzo32" tsume >/dev/null)
for f in "$work/built"/*.KI2; do cmp -s "$f" "$work/sample/$(basename "$f")" || { echo "$(basename "$f") differs"; exit 1; }; done
echo "package: $(basename "$deb") installed with dpkg -i, the sample converted: $ki2 KI2 and $kifu kifu files, $sfen SFEN lines"
