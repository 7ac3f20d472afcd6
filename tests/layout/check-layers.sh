#!/usr/bin/env bash
# The layers as docs/layers.md draws them, checked on the sources: only the SQLite engine names
# SQLite, only the PostgreSQL engine names libpq, the engine interface includes nothing of the
# layers above it, the dataset framework no engine, and the controls know each other through
# public interfaces only. Prints every breach and exits non-zero when there is one. The
# benchmark's raw sides speak to both libraries directly by design and are left out.
set -uo pipefail
root="$1"
cd "$root" || exit 2
production=(app data store reports ui platform tools/newdb tools/report)
breaches=0

breach() {
    echo "$1:"
    echo "$2" | sed 's/^/  /'
    breaches=$((breaches + 1))
}

sources_outside() {
    grep -rlE "$1" "${production[@]}" --include='*.cpp' --include='*.h' | grep -v "^$2/"
}

found=$(sources_outside 'sqlite3|SQLITE_' platform/engine/sqlite)
[ -z "$found" ] || breach "SQLite named outside platform/engine/sqlite" "$found"

found=$(sources_outside 'libpq-fe\.h|\bPQ[a-z]+[A-Za-z]*\(|pg_conn|pg_result|PGconn|PGresult' \
    platform/engine/postgresql)
[ -z "$found" ] || breach "libpq named outside platform/engine/postgresql" "$found"

# The headers of a folder, as the sources include them.
headers_of() {
    find "$@" -maxdepth 1 -name '*.h' -printf '%f\n'
}

# The include lines of `folder`'s own files that name one of the headers listed in `headers`.
including() {
    local folder="$1" headers="$2"
    sed 's/.*/#include "&"/' <<< "$headers" \
        | grep -HFf - "$folder"/*.cpp "$folder"/*.h 2>/dev/null
}

above_engine=$(headers_of platform/dataset platform/controls platform/controls/grid \
    platform/runtime platform/engine/sqlite platform/engine/postgresql)
found=$(including platform/engine "$above_engine")
[ -z "$found" ] || breach "The engine interface includes a layer above it or an engine" "$found"

engines=$(headers_of platform/engine/sqlite platform/engine/postgresql)
above_dataset=$(headers_of platform/controls platform/controls/grid platform/runtime)
found=$(including platform/dataset "$engines"$'\n'"$above_dataset")
[ -z "$found" ] || breach "The dataset framework includes an engine or a layer above it" "$found"

for engine in sqlite postgresql; do
    other=$([ "$engine" = sqlite ] && echo postgresql || echo sqlite)
    found=$(including "platform/engine/$engine" "$(headers_of "platform/engine/$other" platform/dataset)")
    [ -z "$found" ] || breach "The $engine engine includes the other engine or a dataset" "$found"
done

found=$(grep -rnw friend platform/controls --include='*.h' --include='*.cpp')
[ -z "$found" ] || breach "A friend in platform/controls" "$found"

exit $((breaches > 0))
