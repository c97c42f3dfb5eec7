# What an installed package needs at start, against what it depends on
# (sourced by scripts/check-package.sh, not run). An installation without
# recommended packages has only the Depends closure; a machine with a desktop
# has much more, so a start there proves nothing about the closure. These
# read the installed package's files and Qt's plugin log, which any machine
# can do cheaply.

# $1: an installed package. Prints it and every installed package that its
# Pre-Depends and Depends reach, one a line: each alternative that is
# installed, and the installed providers of a virtual package.
depends_closure() {
    dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
        awk -F'\t' -v start="$1" '
            function bare(name) {
                sub(/^[ \t]+/, "", name)
                sub(/[ \t(].*$/, "", name)
                sub(/:.*$/, "", name)
                return name
            }
            $1 == "installed" {
                installed[$2] = 1
                needs[$2] = $3
                n = split($4, provided, ",")
                for (i = 1; i <= n; i++) {
                    p = bare(provided[i])
                    if (p != "") providers[p] = providers[p] " " $2
                }
            }
            function reach(name,    m, k, list) {
                if (name == "" || name in reached) return
                if (name in installed) {
                    reached[name] = 1
                    queue[++tail] = name
                }
                if (name in providers) {
                    m = split(providers[name], list, " ")
                    for (k = 1; k <= m; k++) reach(list[k])
                }
            }
            END {
                reach(start)
                for (head = 1; head <= tail; head++) {
                    groups = split(needs[queue[head]], group, ",")
                    for (g = 1; g <= groups; g++) {
                        alts = split(group[g], alt, "|")
                        for (a = 1; a <= alts; a++) reach(bare(alt[a]))
                    }
                }
                for (name in reached) print name
            }' | LC_ALL=C sort
}

# The paths under which dpkg may know $1: as given, resolved, and on a merged
# /usr with or without /usr in front.
dpkg_paths_of() {
    local p
    for p in "$1" "$(readlink -f "$1" 2>/dev/null || echo "$1")"; do
        echo "$p"
        case $p in
        /usr/lib/* | /usr/lib64/* | /usr/bin/* | /usr/sbin/*) echo "${p#/usr}" ;;
        /lib/* | /lib64/* | /bin/* | /sbin/*) echo "/usr$p" ;;
        esac
    done | LC_ALL=C sort -u
}

# $1: what a start printed with QT_DEBUG_PLUGINS=1; $2: the folder of the
# package's shipped files. Prints the plugins that start needs, one a line:
# each one it loaded, but of the image readers (Qt loads every one installed
# when it probes a picture) only those that read a kind of file shipped in $2;
# and the desktop's platform plugin, xcb, beside the platform plugin it loaded.
plugins_needed_at_start() {
    local log=$1 shipped=$2 suffixes
    suffixes=$(find "$shipped" -type f -name '*.*' -printf '%f\n' 2>/dev/null | sed 's/.*\.//' |
        tr '[:upper:]' '[:lower:]' | LC_ALL=C sort -u | tr '\n' ' ')
    awk -v suffixes=" $suffixes" '
        /factoryloader: looking at "/ {
            plugin = $0
            sub(/^.*looking at "/, "", plugin)
            sub(/".*$/, "", plugin)
        }
        /Got keys from plugin meta data/ && plugin != "" {
            keys = $0
            sub(/^.*QList\(/, "", keys)
            gsub(/[")]/, "", keys)
            gsub(/, */, " ", keys)
            keysOf[plugin] = " " tolower(keys) " "
        }
        / loaded library$/ {
            path = $0
            sub(/^[^"]*"/, "", path)
            sub(/".*$/, "", path)
            if (path !~ /^\//) next
            if (path ~ /\/imageformats\/[^\/]*$/) {
                n = split(keysOf[path], key, " ")
                for (i = 1; i <= n; i++)
                    if (index(suffixes, " " key[i] " ")) { print path; break }
                next
            }
            print path
            if (path ~ /\/platforms\/[^\/]*$/) {
                xcb = path
                sub(/[^\/]*$/, "libqxcb.so", xcb)
                print xcb
            }
        }' "$log" | LC_ALL=C sort -u
}

# $1: an installed package; the rest: files it needs (its programs and the
# plugins they load). Prints, one a line, each file or library that is
# missing, held by no package, or held by no package in $1's Depends
# closure; fails when there is one. An installation without recommended
# packages would lack those.
outside_depends() {
    local package=$1 closure file line lib owners bad=0
    shift
    closure=$(depends_closure "$package")
    # Every file and library first, so that dpkg is asked once: it reads its
    # whole database for each question.
    local -A needs owner
    local -a wanted=()
    for file in "$@"; do
        [ -e "$file" ] || continue
        needs[$file]=$(ldd "$file" 2>/dev/null || true)
        wanted+=("$file")
        while IFS= read -r line; do
            case $line in *"=> /"*)
                lib=${line#*=> }
                wanted+=("${lib%% (*}")
                ;;
            esac
        done <<<"${needs[$file]}"
    done
    local -a asked=()
    for file in "${wanted[@]}"; do
        mapfile -t -O "${#asked[@]}" asked < <(dpkg_paths_of "$file")
    done
    while IFS= read -r line; do
        owner[${line#*: }]=$(sed 's/,/ /g; s/:[^ ]*//g' <<<"${line%%: /*}")
    done < <([ ${#asked[@]} -eq 0 ] || dpkg-query -S "${asked[@]}" 2>/dev/null | grep ': /')
    owners_of() {
        local p
        for p in $(dpkg_paths_of "$1"); do
            [ -z "${owner[$p]:-}" ] || echo "${owner[$p]}"
        done | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'
    }
    in_closure() {
        local o
        for o in $1; do
            grep -qxF "$o" <<<"$closure" && return 0
        done
        return 1
    }
    for file in "$@"; do
        if [ ! -e "$file" ]; then
            echo "$file: not installed"
            bad=1
            continue
        fi
        owners=$(owners_of "$file")
        if [ -z "$owners" ]; then
            echo "$file: in no package"
            bad=1
        elif ! in_closure "$owners"; then
            echo "$file: in $owners, which $package does not depend on"
            bad=1
        fi
        while IFS= read -r line; do
            case $line in
            *"=> not found"*)
                lib=${line%% =>*}
                echo "$file: needs ${lib//[[:space:]]/}, which is not installed"
                bad=1
                ;;
            *"=> /"*)
                lib=${line#*=> }
                lib=${lib%% (*}
                owners=$(owners_of "$lib")
                if [ -z "$owners" ]; then
                    echo "$file: needs $lib, which is in no package"
                    bad=1
                elif ! in_closure "$owners"; then
                    echo "$file: needs $lib, in $owners, which $package does not depend on"
                    bad=1
                fi
                ;;
            esac
        done <<<"${needs[$file]}"
    done
    return "$bad"
}
