# Sourced by ./run and ./test: installs, with apt-get as root, the Debian packages that the build,
# the program and the tests need and that are not installed yet.

tarvelo_packages=(
    cmake ninja-build g++ clang-format
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
    libsqlite3-dev sqlite3
    libpq-dev postgresql-15
    libgtest-dev googletest
    xvfb xauth fonts-dejavu-core fonts-liberation2 xdotool x11-utils imagemagick
    dpkg-dev file desktop-file-utils appstream man-db lintian poppler-utils
)

install_missing_packages() {
    local missing=() package
    for package in "${tarvelo_packages[@]}"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}"
}
