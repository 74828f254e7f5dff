#!/usr/bin/env bash
# Screens in Chromium on the ten-year document beside a small one (see bench/screens.ts).
set -euo pipefail
cd "$(dirname "$0")/.."
node --max-old-space-size=8192 --import tsx bench/screens.ts
