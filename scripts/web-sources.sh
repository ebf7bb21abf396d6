#!/usr/bin/env bash
# Fetches a Debian source package with apt's own source client through a private
# source list, derived from the machine's apt sources (their deb lines as deb-src);
# the machine's apt configuration is left as it was.
#   web-sources.sh SOURCE VERSION DEST   unpacks SOURCE=VERSION into DEST
set -euo pipefail
src=$1 version=$2 dest=$3
state=${DRIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/drift-web}/apt
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
list=$state/sources.list

# Only the distribution's own entries (a suite of this release): third-party
# repositories often carry no sources, and a missing index would fail the update.
derive() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E "s/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+(${codename}[^[:space:]]*)[[:space:]]+(.*)$/deb-src \1\2 \3 \4/p" "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: one deb-src line per URI and suite of each enabled deb stanza.
    awk -v codename="$codename" '
      function flush(   i, j, nu, ns, u, s, opt) {
        if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && enabled != "no" && uris != "") {
          opt = signed != "" ? "[signed-by=" signed "] " : ""
          nu = split(uris, u, /[[:space:]]+/); ns = split(suites, s, /[[:space:]]+/)
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
            if (u[i] != "" && s[j] != "" && index(s[j], codename) == 1)
              print "deb-src " opt u[i] " " s[j] " " comps
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^[[:space:]]+/, "")
        if (key == "types") types = $0; else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0; else if (key == "components") comps = $0
        else if (key == "signed-by") signed = $0; else if (key == "enabled") enabled = tolower($0) }
      END { flush() }' "$f"
  done
}
# One fetch at a time: apt locks its lists, and the builds ask for several at once.
exec 9>"$state/lock"
flock 9
derive | sort -u > "$list.new"
[ -s "$list.new" ] || { echo "web-sources: no entry of this release in the apt sources to take sources from" >&2; exit 1; }
opts=(-o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=- -o Dir::State::Lists="$state/lists"
      -o Dir::Cache="$state/cache" -o APT::Sandbox::User=root -q)
if ! cmp -s "$list.new" "$list" || ! ls "$state/lists/"*Sources* >/dev/null 2>&1; then
  mv "$list.new" "$list"
  apt-get "${opts[@]}" update >/dev/null
else
  rm -f "$list.new"
fi

work=$(mktemp -d "$state/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A newer release may have replaced the installed one: then the newest there is taken.
if ! (cd "$work" && apt-get "${opts[@]}" source --download-only "$src=$version" >/dev/null 2>&1); then
  echo "web-sources: $src $version is gone from the sources; taking the newest" >&2
  (cd "$work" && apt-get "${opts[@]}" source --download-only "$src" >/dev/null)
fi
dsc=$(ls "$work"/*.dsc | head -1)
(cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" unpacked >/dev/null)
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/unpacked" "$dest"
