#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# debian-changelog.sh <CHANGELOG.md> <package> <maintainer> <output.gz>: writes the released
# versions of the changelog as a Debian changelog, compressed as Debian installs it (gzip -9n, so
# the same text always gives the same bytes). Sections that are no release, such as Unreleased,
# are left out: no package of theirs exists yet.
set -euo pipefail
markdown=$1
package=$2
maintainer=$3
output=$4

release='^## \[([0-9][^]]*)\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$'
convert() {
    local version='' date='' line
    while IFS= read -r line || [ -n "$line" ]; do
        if [[ $line == '## '* ]]; then
            [ -z "$version" ] || printf '\n -- %s  %s\n\n' "$maintainer" "$(date -u -R -d "$date")"
            version=''
            if [[ $line =~ $release ]]; then
                version=${BASH_REMATCH[1]}
                date=${BASH_REMATCH[2]}
                printf '%s (%s) unstable; urgency=medium\n\n' "$package" "$version"
            fi
        elif [ -z "$version" ] || [ -z "$line" ]; then
            continue
        elif [[ $line == '### '* ]]; then
            printf '  * %s:\n' "${line#'### '}"
        else
            printf '    %s\n' "$line"
        fi
    done <"$markdown"
    [ -z "$version" ] || printf '\n -- %s  %s\n' "$maintainer" "$(date -u -R -d "$date")"
}

text=$(convert)
[ -n "$text" ] || { echo "$markdown names no release" >&2; exit 1; }
printf '%s\n' "$text" | gzip -9 -n >"$output"
