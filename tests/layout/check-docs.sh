#!/usr/bin/env bash
# The commands and links of README.md and docs/*.md, checked against the repository and the build
# that runs this test. Every line of a ```sh block is split into its commands; each command's
# program must be ours (a script of the repository, a program the build declares, by its build
# path or its installed name) or one of the outside programs listed below; every option given to
# one of our programs must be handled in its sources; a manual page, a build target and a
# repository path named must exist. The commands of newdb and tarvelo-report that need no server
# and name no placeholder then run for real, in document order, in a fresh folder whose db.mdb
# holds demo rows, with this build's programs, and must end with exit code 0. Last, every
# relative link must point at a file, and a link to a heading at a heading of that file.
# Prints every fault and exits non-zero when there is one.
set -uo pipefail
root="$1"
build="$2"
cd "$root" || exit 2
docs=(README.md docs/*.md)
mapfile -t cmakelists < <(find . -name CMakeLists.txt -not -path './build*' | sort)
faults=0

fault() {
    echo "$1"
    faults=$((faults + 1))
}

# Programs of the system or of other packages that the documents may name; one not listed here
# is a fault, so that a document naming a new one is a decision, not a slip.
outside=(apt-get cd chmod cmake cp cpack createdb createuser ctest echo lintian man pdftoppm
    pg_dump pg_restore rsvg-convert systemctl)

# The CMakeLists.txt that declares the program `name` (as an executable, a test program, an
# output name or a link to one); nothing when none does.
declaring() {
    local name="$1"
    grep -lE "(add_executable|tarvelo_test)\($name( |\)|$)|OUTPUT_NAME $name( |\)|$)|(create_symlink|CREATE_LINK) [^ ]+ ([^ ]*/)?$name( |\)|$)" \
        "${cmakelists[@]}" | head -1
}

# Whether `path`, as a command of the documents names it from the repository's top folder,
# exists there or is made by ./run or ./test (build/release, build/test, demo).
known_path() {
    local path="${1#../}"
    path="${path%/}"
    case "$path" in
    build/*)
        local dir="${path#build/}"
        grep -q "build/${dir%%/*}\"" run test
        ;;
    demo | demo/*) grep -q '/demo' run ;;
    *) compgen -G "$path*" > /dev/null ;;
    esac
}

# The options (--name) that a command gives its program.
options_of() {
    grep -oE '(^|[^[:alnum:]_-])--[a-z][a-z0-9_-]*' <<< "$1" | sed 's/^[^-]*//'
}

runnable=() # "document<TAB>program folder<TAB>built name<TAB>command"

# Checks one command of `where`; notes it for the run when it is a safe one.
check_command() {
    local where="$1" command="$2"
    local -a words
    read -ra words <<< "$command"
    local at=0
    # Leading assignments, `sudo -u USER`, `xvfb-run`, and the shell's loop words.
    while [ $at -lt ${#words[@]} ]; do
        local word="${words[$at]}"
        if [[ "$word" =~ ^([A-Z_][A-Z0-9_]*)= ]]; then
            local variable="${BASH_REMATCH[1]}"
            [[ "$variable" != TARVELO_* ]] || grep -rq "$variable" tests platform app \
                || fault "$where: the variable $variable is read nowhere in the sources"
        elif [ "$word" = sudo ] || [ "$word" = xvfb-run ] || [ "$word" = do ]; then
            :
        elif [ "$word" = -u ] && [ "${words[$((at - 1))]}" = sudo ]; then
            at=$((at + 1))
        else
            break
        fi
        at=$((at + 1))
    done
    [ $at -lt ${#words[@]} ] || return 0
    local program="${words[$at]}"
    local rest="${words[*]:$at}"
    case "$program" in
    for | done | '') return 0 ;;
    esac
    local path="${program#../}"
    path="${path#\~/tarvelo/}"
    if [[ "$path" == ./* ]]; then
        [ -f "$path" ] && [ -x "$path" ] || fault "$where: $program is no executable script of the repository"
        return 0
    fi
    if [[ " ${outside[*]} " == *" $program "* ]]; then
        case "$program" in
        man)
            [ -e "packaging/man/${words[$((at + 1))]:-}.1" ] \
                || fault "$where: no manual page packaging/man/${words[$((at + 1))]:-}.1"
            ;;
        cmake)
            local target
            target=$(sed -nE 's/.*--target ([^ ]+).*/\1/p' <<< "$rest")
            [ -z "$target" ] || grep -qE "(add_custom_target|add_executable|tarvelo_test)\($target( |\)|$)" \
                "${cmakelists[@]}" || fault "$where: no build target $target"
            ;;
        esac
        local word
        for word in "${words[@]:$((at + 1))}"; do
            [[ "$word" =~ ^(\.\./)?(app|data|store|reports|ui|platform|tools|tests|packaging|docs|demo|build)/ ]] \
                || [ "$word" = demo ] || continue
            known_path "$word" || fault "$where: $program names $word, which does not exist"
        done
        return 0
    fi
    # One of our programs: by its build path, or by its installed name.
    local name="${path##*/}" declared folder
    declared=$(declaring "$name")
    folder="${declared#./}"
    folder="${folder%/CMakeLists.txt}"
    if [ -z "$declared" ]; then
        fault "$where: $program is neither a program of the build nor a listed outside program"
        return 0
    fi
    if [[ "$path" == */* ]]; then
        [[ "$path" =~ ^build/[^/]+/(.*)/[^/]+$ ]] && [ "${BASH_REMATCH[1]}" = "$folder" ] \
            && known_path "$path" || fault "$where: $program is not where the build makes it"
    fi
    local option
    for option in $(options_of "$rest"); do
        [[ "$option" == --gtest_* && "$folder" == tests/* ]] && continue
        grep -rqF --include='*.cpp' --include='*.h' -e "\"$option\"" "$folder" \
            || fault "$where: $name has no option $option (not in $folder)"
    done
    # Safe to run: a database file's work, no server, no placeholder (FILE, DB, [..], A|B, …).
    if [[ "$folder" == tools/newdb || "$folder" == tools/report ]] && [ "${words[0]}" != sudo ] \
        && ! grep -qE -- '--postgresql|[][|…]|(^| )[A-Z][A-Z-]*( |$)' <<< "$rest"; then
        runnable+=("$where"$'\t'"$folder"$'\t'"$name"$'\t'"${rest#"$program"}")
    fi
}

for doc in "${docs[@]}"; do
    # The lines of ```sh blocks, each as "LINE<TAB>TEXT", comments left out.
    while IFS=$'\t' read -r line text; do
        # One command per piece between &&, ||, ; and a pipe with blanks around it.
        while IFS= read -r command; do
            check_command "$doc:$line" "$command"
        done < <(sed -E 's/&&|\|\||;| \| /\n/g' <<< "$text")
    done < <(awk '/^ *```sh *$/ { inside = 1; next } /^ *```/ { inside = 0 }
                  inside { sub(/(^|[ \t])#.*/, ""); if ($0 ~ /[^ \t]/) print FNR "\t" $0 }' "$doc")
done

# The safe commands run for real, in the order the documents give them.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/work"
if ! "$build/tools/newdb/newdb" "$scratch/work/db.mdb" --demo > /dev/null; then
    fault "the demo database could not be made with $build/tools/newdb/newdb"
fi
# Backups the commands name, as the program would have made them beside db.mdb.
for entry in "${runnable[@]}"; do
    for backup in $(grep -oE 'backups/db-[0-9]{4}-[0-9]{2}-[0-9]{2}\.mdb' <<< "$entry"); do
        mkdir -p "$scratch/work/backups" && cp "$scratch/work/db.mdb" "$scratch/work/$backup"
    done
done
ran=0
for entry in "${runnable[@]}"; do
    IFS=$'\t' read -r where folder name arguments <<< "$entry"
    built="$build/$folder/$name"
    if [ ! -x "$built" ]; then
        fault "$where: $built is not built"
        continue
    fi
    output=$(cd "$scratch/work" && HOME="$scratch/home" bash -c "\"\$0\" $arguments" "$built" 2>&1)
    code=$?
    [ $code -eq 0 ] || fault "$where: '$name$arguments' ended with $code: $output"
    ran=$((ran + 1))
done
[ $ran -gt 0 ] || fault "no command of the documents was run: the blocks were not read"

# Relative links, outside code blocks: the file exists, and a heading of it has the anchor.
slug() {
    tr '[:upper:]' '[:lower:]' <<< "$1" | sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'
}
for doc in "${docs[@]}"; do
    while IFS= read -r target; do
        case "$target" in http://* | https://* | mailto:*) continue ;; esac
        file="${target%%#*}"
        anchor=""
        [[ "$target" == *#* ]] && anchor="${target#*#}"
        resolved="$doc"
        [ -z "$file" ] || resolved="$(dirname "$doc")/$file"
        if [ ! -e "$resolved" ]; then
            fault "$doc: the link $target points at no file"
        elif [ -n "$anchor" ]; then
            found=0
            while IFS= read -r heading; do
                [ "$(slug "$heading")" = "$anchor" ] && found=1
            done < <(awk '/^ *```/ { inside = !inside } !inside && /^#+ / { sub(/^#+ /, ""); print }' \
                "$resolved")
            [ $found -eq 1 ] || fault "$doc: the link $target points at no heading of $resolved"
        fi
    done < <(awk '/^ *```/ { inside = !inside; next } !inside' "$doc" \
        | grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\((.*)\)$/\1/')
done

exit $((faults > 0))
