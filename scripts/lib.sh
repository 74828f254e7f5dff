# Shared by the scripts: the repository root, a quiet "as root" runner, one
# line per step with the time it took, and a runner that shows a command's
# output only when it fails.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT" || exit 1
SCRIPT=$(basename "$0")

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# step LABEL COMMAND...: runs the command, then prints "script: LABEL (N.N s)",
# or "... failed after N.N s"; returns the command's status.
step() {
  local label=$1 start status=0
  shift
  start=$(date +%s%N)
  "$@" || status=$?
  local tenths=$((($(date +%s%N) - start) / 100000000))
  local took="$((tenths / 10)).$((tenths % 10)) s"
  if [ $status -eq 0 ]; then
    echo "$SCRIPT: $label ($took)"
  else
    echo "$SCRIPT: $label failed after $took" >&2
  fi
  return $status
}

# note TEXT: a step that had nothing to do.
note() { echo "$SCRIPT: $*"; }

# quietly COMMAND...: runs the command with its output held back, shown (on
# the error stream) only when it fails: an installer's report nobody acts on.
quietly() {
  local output status=0
  output=$("$@" 2>&1) || status=$?
  [ $status -eq 0 ] || printf '%s\n' "$output" >&2
  return $status
}
