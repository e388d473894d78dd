#!/usr/bin/env bash
# Sets up, builds and plays the demo level: in a window when a display is
# there, otherwise headless with a short scripted demo input.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target fennick
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./fennick play levels/demo.json "$@"
fi
echo "No display: running the demo headless with a scripted input (a character switch, a pause)."
./fennick run levels/demo.json --frames 600 --input assets/input/demo.json \
  --watch GameManager.CurrentCharacter,GameManager.isPause,Controller.@position,Controller.PlayerHealth,EnemyController.@position,EnemyController.State,EnemyController.Players.0.warningValue,EnemyController.Players.0.attackValue,EnemyController.EnemyHealth \
  --trace build/demo-trace.jsonl "$@"
echo "Frame-by-frame trace (JSON lines): build/demo-trace.jsonl"
