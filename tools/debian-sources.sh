# Sourced by the cross builds' library scripts (tools/windows/build-deps.sh,
# tools/web/build-deps.sh): Debian's source packages of the libraries they build.

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Source lines for the same mirror and suites as the binary packages, so that `apt-get source`
# finds the very versions Debian ships.
ensure_deb_src() {
    if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
        return
    fi
    local list=/etc/apt/sources.list.d/quadrelle-deb-src.sources
    echo "Adding Debian source lines: $list"
    $sudo tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $sudo apt-get update -qq
}

# The newest version of source package $1 that apt knows, or nothing.
version_of() {
    apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}
