#!/usr/bin/env bash
# A private Dovecot for the demo (and for the tests), configured from scratch in one directory.
#
#   demo-server.sh start DIR              write the config, certificates and users, start
#   demo-server.sh stop DIR               stop it (SIGTERM, then SIGKILL after a short grace)
#   demo-server.sh deliver DIR USER FILE [MAILBOX]
#                                         store the message in FILE (default mailbox INBOX)
#   demo-server.sh doveadm DIR ARGS...
#                                         run doveadm against this instance
#
# With KERBO_FIXTURE_OWNER set to a process id, the instance stops by itself when that process
# ends.
#
# With DIR/oauth2-introspection holding a URL, tokens are also accepted (AUTHENTICATE XOAUTH2
# and OAUTHBEARER), checked at that RFC 7662 introspection endpoint.
#
# Users come from DIR/users, one "name<TAB>password" a line (the password is the rest of the
# line); without that file one user "kerbo" with the password "kerbo" is made. Passwords never
# appear on a command line.
#
# After start, DIR/ports holds shell assignments:
#   IMAP_PORT      127.0.0.1, plain with STARTTLS
#   IMAPS_PORT     127.0.0.1, implicit TLS
#   IMAP2_PORT     127.0.0.2, plain, where Dovecot announces LOGINDISABLED
#   OTHER_PORT     127.0.0.3, implicit TLS with a certificate for another host name
# DIR/ca.crt is the CA that signed the server certificates (localhost, 127.0.0.1, 127.0.0.2);
# DIR/other.crt names only "mail.other.example".
# When start fails because a program it needs is missing, DIR/missing names the Debian
# packages that hold them, one a line.
set -euo pipefail
# Debian installs dovecot in /usr/sbin, which a user's PATH leaves out.
PATH=$PATH:/usr/sbin:/sbin

usage() {
    sed -n '2,24p' "$0" >&2
    exit 2
}

make_certificates() {
    local dir=$1
    [[ -f $dir/ca.crt ]] && return
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 \
        -keyout "$dir/ca.key" -out "$dir/ca.crt" -subj "/CN=Kerbo Test CA" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    local name san
    for name in server other; do
        if [[ $name == server ]]; then
            san="DNS:localhost,IP:127.0.0.1,IP:127.0.0.2"
        else
            san="DNS:mail.other.example"
        fi
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -keyout "$dir/$name.key" -out "$dir/$name.csr" -subj "/CN=${san#DNS:}" 2>/dev/null
        printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
            "$san" >"$dir/$name.ext"
        openssl x509 -req -in "$dir/$name.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
            -CAcreateserial -days 7 -extfile "$dir/$name.ext" -out "$dir/$name.crt" 2>/dev/null
    done
    chmod 0644 "$dir"/*.key
}

# Turns DIR/users into a passwd-file; passwords are stored base64-encoded so that any
# character, colons included, survives the file format.
make_passdb() {
    local dir=$1 name password
    [[ -f $dir/users ]] || printf 'kerbo\tkerbo\n' >"$dir/users"
    : >"$dir/passwd"
    while IFS=$'\t' read -r name password || [[ -n $name ]]; do
        [[ -n $name ]] || continue
        printf '%s:{PLAIN.BASE64}%s\n' "$name" "$(printf '%s' "$password" | base64 -w0)" \
            >>"$dir/passwd"
        mkdir -p "$dir/home/$name"
    done <"$dir/users"
    chown -R "$(mail_owner)" "$dir/home"
    chmod 0644 "$dir/passwd"
}

# Dovecot refuses to handle mail as root; then it runs the mail processes as "nobody".
mail_owner() {
    if (($(id -u) == 0)); then
        echo "$(id -u nobody):$(id -g nobody)"
    else
        echo "$(id -u):$(id -g)"
    fi
}

write_oauth2_config() {
    local dir=$1
    {
        echo "introspection_url = $(cat "$dir/oauth2-introspection")"
        echo "introspection_mode = post"
        echo "username_attribute = username"
        echo "active_attribute = active"
        echo "active_value = true"
    } >"$dir/oauth2.conf.ext"
    chmod 0644 "$dir/oauth2.conf.ext"
}

write_config() {
    local dir=$1 imap=$2 imaps=$3 imap2=$4 other=$5 uid gid user chroot=""
    IFS=: read -r uid gid <<<"$(mail_owner)"
    user=$(id -un)
    # Only root may chroot; without root the services run without.
    (($(id -u) == 0)) || chroot="  chroot ="
    {
        echo "base_dir = $dir/run"
        echo "state_dir = $dir/state"
        echo "log_path = $dir/dovecot.log"
        echo "protocols = imap"
        echo "listen = 127.0.0.1"
        echo "ssl = yes"
        echo "ssl_cert = <$dir/server.crt"
        echo "ssl_key = <$dir/server.key"
        echo "local 127.0.0.3 {"
        echo "  ssl_cert = <$dir/other.crt"
        echo "  ssl_key = <$dir/other.key"
        echo "}"
        if [[ -s $dir/oauth2-introspection ]]; then
            echo "auth_mechanisms = plain login xoauth2 oauthbearer"
        else
            echo "auth_mechanisms = plain login"
        fi
        # Tests try wrong passwords on purpose: answer at once, and do not slow down the
        # logins that follow from the same address.
        echo "auth_failure_delay = 0"
        echo "service anvil {"
        echo "$chroot"
        echo "  unix_listener anvil-auth-penalty {"
        echo "    mode = 0"
        echo "  }"
        echo "}"
        echo "passdb {"
        echo "  driver = passwd-file"
        echo "  args = $dir/passwd"
        echo "}"
        if [[ -s $dir/oauth2-introspection ]]; then
            write_oauth2_config "$dir"
            echo "passdb {"
            echo "  driver = oauth2"
            echo "  mechanisms = xoauth2 oauthbearer"
            echo "  args = $dir/oauth2.conf.ext"
            echo "}"
        fi
        echo "userdb {"
        echo "  driver = static"
        echo "  args = uid=$uid gid=$gid home=$dir/home/%u"
        echo "}"
        echo "mail_location = maildir:~/Maildir"
        echo "first_valid_uid = $uid"
        echo "last_valid_uid = $uid"
        echo "first_valid_gid = $gid"
        # Dovecot's own users exist after the package install; without root it runs as the
        # caller throughout.
        if (($(id -u) != 0)); then
            echo "default_internal_user = $user"
            echo "default_internal_group = $(id -gn)"
            echo "default_login_user = $user"
        fi
        echo "service imap-login {"
        echo "$chroot"
        echo "  inet_listener imap {"
        echo "    address = 127.0.0.1"
        echo "    port = $imap"
        echo "  }"
        echo "  inet_listener imaps {"
        echo "    address = 127.0.0.1"
        echo "    port = $imaps"
        echo "    ssl = yes"
        echo "  }"
        echo "  inet_listener imap2 {"
        echo "    address = 127.0.0.2"
        echo "    port = $imap2"
        echo "  }"
        echo "  inet_listener other {"
        echo "    address = 127.0.0.3"
        echo "    port = $other"
        echo "    ssl = yes"
        echo "  }"
        echo "}"
    } >"$dir/dovecot.conf"
}

# The programs start needs, found or named (with their packages) in DIR/missing.
require_programs() {
    local dir=$1 missing=()
    # type -P also names a file on the PATH that cannot be run.
    [[ -x $(type -P dovecot) ]] || missing+=(dovecot-imapd)
    [[ -x $(type -P openssl) ]] || missing+=(openssl)
    ((${#missing[@]} == 0)) && return
    printf '%s\n' "${missing[@]}" >"$dir/missing"
    echo "demo-server: not installed: ${missing[*]}" >&2
    return 1
}

master_pid() {
    local pidfile=$1/run/master.pid
    [[ -f $pidfile ]] && cat "$pidfile"
}

start() {
    local dir
    dir=$(cd "$1" && pwd)
    require_programs "$dir"
    # Dovecot's own users must be able to reach the files under it.
    chmod 0755 "$dir"
    mkdir -p "$dir/run" "$dir/state" "$dir/home"
    make_certificates "$dir"
    make_passdb "$dir"
    local attempt imap imaps imap2 other
    for attempt in 1 2 3 4 5 6 7 8; do
        # Four ports at random above the usual ephemeral range's start; Dovecot refuses to
        # start when one is taken, and then the next attempt picks others.
        imap=$((20000 + RANDOM % 30000))
        imaps=$((imap + 1))
        imap2=$((imap + 2))
        other=$((imap + 3))
        write_config "$dir" "$imap" "$imaps" "$imap2" "$other"
        if dovecot -c "$dir/dovecot.conf" 2>>"$dir/start.log"; then
            printf 'IMAP_PORT=%s\nIMAPS_PORT=%s\nIMAP2_PORT=%s\nOTHER_PORT=%s\n' \
                "$imap" "$imaps" "$imap2" "$other" >"$dir/ports"
            if [[ -n ${KERBO_FIXTURE_OWNER:-} ]]; then
                watch_owner "$dir" "$KERBO_FIXTURE_OWNER" </dev/null >/dev/null 2>&1 &
                disown
            fi
            return 0
        fi
    done
    echo "demo-server: dovecot did not start: $(tail -n 3 "$dir/start.log")" >&2
    return 1
}

# Whether the process runs; a zombie nobody has reaped yet does not.
running() {
    local pid comm state
    read -r pid comm state _ <"/proc/$1/stat" 2>/dev/null || return 1
    [[ $state != Z ]]
}

# Dovecot takes about two seconds to stop on SIGTERM; after a short grace its whole process
# group (the master leads it) is killed.
stop() {
    local dir=$1 pid i
    pid=$(master_pid "$dir") || return 0
    if running "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        for i in 1 2 3 4 5; do
            running "$pid" || break
            sleep 0.02
        done
    fi
    if running "$pid"; then
        kill -KILL -- "-$pid" 2>/dev/null || true
        for i in $(seq 50); do
            running "$pid" || break
            sleep 0.02
        done
    fi
    # Dovecot takes a pid file whose process still exists, an unreaped zombie included, for a
    # running instance and would not start again here.
    running "$pid" || rm -f "$dir/run/master.pid"
}

# Stops the instance once the process that started it has gone without stopping it, so
# that a test killed by a time limit leaves no server behind.
watch_owner() {
    local dir=$1 owner=$2 pid tries
    # Dovecot writes its pid file after the command that started it has returned.
    for ((tries = 0; tries < 100; tries++)); do
        pid=$(master_pid "$dir") && break
        sleep 0.1
    done
    [[ -n $pid ]] || return 0
    while running "$owner" && running "$pid"; do
        sleep 0.5
    done
    stop "$dir"
}

run_doveadm() {
    local dir=$1
    shift
    doveadm -c "$dir/dovecot.conf" "$@"
}

deliver() {
    local dir=$1 user=$2 file=$3 mailbox=${4:-INBOX}
    if [[ $mailbox != INBOX ]]; then
        run_doveadm "$dir" mailbox status -u "$user" messages "$mailbox" >/dev/null 2>&1 ||
            run_doveadm "$dir" mailbox create -u "$user" "$mailbox"
    fi
    run_doveadm "$dir" save -u "$user" -m "$mailbox" <"$file"
}

(($# >= 2)) || usage
command=$1
shift
case $command in
start) start "$1" ;;
stop) stop "$1" ;;
deliver) (($# >= 3)) || usage && deliver "$@" ;;
doveadm) run_doveadm "$@" ;;
*) usage ;;
esac
