#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X server.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
configure_and_build

cd "$MIRABEL_BUILD"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$(build_jobs)" "$@"
