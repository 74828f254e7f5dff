#!/usr/bin/env bash
# Sign-in in Chromium against the built UI, beside one PBKDF2 derivation of
# the same strength in the same page (see bench/sign_in.ts).
set -euo pipefail
cd "$(dirname "$0")/.."
node --import tsx bench/sign_in.ts
