#!/usr/bin/env bash
# The UI data layer's figures on the ten-year document (see bench/data.ts).
set -euo pipefail
cd "$(dirname "$0")/.."
node --expose-gc --max-old-space-size=8192 --import tsx bench/data.ts
