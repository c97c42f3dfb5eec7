#!/usr/bin/env bash
# Builds the Debian package of Tallowby from the release build:
#   bash scripts/package.sh [folder]
# writes tallowby_<version>_<arch>.deb into the folder (default: the source
# folder), to be installed with: sudo apt-get install ./tallowby_*.deb
#
# Made with dpkg-dev's own tools from the files in packaging/: dpkg-shlibdeps
# computes the dependencies from the binaries, dpkg-gencontrol writes the
# control file, dpkg-deb builds the archive. (Not CPack: the install rules lay
# out a movable program folder with the user's settings and database in it,
# which a package must not carry. Not dpkg-buildpackage: it would build the
# whole program again from source instead of using the release build.)
#
# Installed layout: the program, libtallowby.so and tallowby-mkdb in
# /usr/lib/tallowby; the launcher /usr/bin/tallowby, which makes each user's
# program folder on first start; pictures, texts, the manual and the shipped
# settings (all of program/) in /usr/share/tallowby; the menu entry, icons, AppStream metadata
# and the manual page in their usual places.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out=$(cd "${1:-$TALLOWBY_SOURCE}" && pwd)
umask 022

install_packages

# The release build the tests ran on when there is one (its test setting is
# kept); else a release build of the program alone.
cache=$TALLOWBY_BUILD/CMakeCache.txt
if [ -f "$cache" ]; then
    build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
    if [ "$build_type" != Release ]; then
        echo "package.sh: $TALLOWBY_BUILD is a '$build_type' build; the package is made from a Release build." >&2
        exit 1
    fi
    say "Building the program in $TALLOWBY_BUILD"
    ninja -C "$TALLOWBY_BUILD" -j "$BUILD_JOBS" program_folder >/dev/null
else
    build_program OFF
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")
printed=$("$TALLOWBY_BUILD/tallowby" --version)
if [ -z "$version" ] || [ "$printed" != "Tallowby $version" ]; then
    echo "package.sh: the program says '$printed', the build says '$version'." >&2
    exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
# The date of the last commit, so that the same sources make the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$TALLOWBY_SOURCE" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
day=$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)

work=$TALLOWBY_BUILD/deb
root=$work/debian/tallowby
lib=$root/usr/lib/tallowby
share=$root/usr/share/tallowby
doc=$root/usr/share/doc/tallowby
packaging=$TALLOWBY_SOURCE/packaging
rm -rf "$work"
mkdir -p "$work/debian" "$lib" "$share" "$doc" "$root/usr/share/metainfo" "$root/usr/share/man/man1"
cp "$packaging/debian/control" "$packaging/debian/copyright" "$work/debian/"
maintainer=$(sed -n 's/^Maintainer: //p' "$work/debian/control")
printf 'tallowby (%s) unstable; urgency=medium\n\n  * Tallowby %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" >"$work/debian/changelog"

say "Laying out the package in $root"
# Without debugging symbols; the build's own files stay as they are.
for name in tallowby tallowby-mkdb libtallowby.so; do
    install -m 755 "$TALLOWBY_BUILD/$name" "$lib/$name"
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$lib/$name"
done
chmod 644 "$lib/libtallowby.so"
install -D -m 755 "$packaging/tallowby" "$root/usr/bin/tallowby"

# What a program folder carries beside the program: every file of program/
# (pictures, texts, the manual, the starter lists, and the settings each
# user's folder starts from), so that a new folder there is shipped too.
(cd "$TALLOWBY_SOURCE/program" && find . -type f -printf '%P\0') |
    while IFS= read -r -d '' file; do
        install -D -m 644 "$TALLOWBY_SOURCE/program/$file" "$share/$file"
    done

install -D -m 644 "$packaging/tallowby.desktop" "$root/usr/share/applications/tallowby.desktop"
for icon in "$TALLOWBY_BUILD"/program/icons/hicolor/*/apps/tallowby.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    install -D -m 644 "$icon" "$root/usr/share/icons/hicolor/$size/apps/tallowby.png"
done
metainfo=com.corvale.tallowby.metainfo.xml
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$day/" "$packaging/$metainfo" >"$root/usr/share/metainfo/$metainfo"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$day/" "$packaging/tallowby.1" |
    gzip -9n >"$root/usr/share/man/man1/tallowby.1.gz"
install -m 644 "$work/debian/copyright" "$doc/copyright"
gzip -9n <"$work/debian/changelog" >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz" "$root/usr/share/man/man1/tallowby.1.gz" "$root/usr/share/metainfo/$metainfo"
# The program opens the manual in /usr/share/tallowby (a system may leave
# /usr/share/doc out); it is found from the documentation folder too.
ln -s ../../tallowby/help "$doc/manual"

say "Computing the dependencies"
(
    cd "$work"
    # DEBIAN/ marks the package's tree, where $ORIGIN finds libtallowby.so.
    mkdir -p "$root/DEBIAN"
    # libtallowby.so is the program's own, found through $ORIGIN and linked by
    # nothing else, so its name carries no version; that warning is no news.
    dpkg-shlibdeps -Tdebian/tallowby.substvars "$lib/tallowby" "$lib/tallowby-mkdb" "$lib/libtallowby.so" \
        2> >(grep -vF "can't extract name and version from library name 'libtallowby.so'" >&2)
    dpkg-gencontrol -ptallowby -Tdebian/tallowby.substvars -Pdebian/tallowby
)
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
    >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
sed -n 's/^\(Depends\|Recommends\): /==> \1: /p' "$root/DEBIAN/control"

deb=$out/tallowby_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
say "Built $deb"
