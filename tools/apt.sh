# Sourced by the test scripts: apt_get ARGS... runs apt-get as root and, while another apt or
# dpkg holds its lock, waits for it (up to ten minutes) instead of failing.
apt_get() {
    local sudo="" err tries=0
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    err=$(mktemp)
    until $sudo apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$err"; do
        if ! grep -q -e 'Could not get lock' -e 'Unable to lock' "$err" || [ $tries -ge 120 ]; then
            cat "$err" >&2
            rm -f "$err"
            return 1
        fi
        tries=$((tries + 1))
        sleep 5
    done
    cat "$err" >&2
    rm -f "$err"
}
