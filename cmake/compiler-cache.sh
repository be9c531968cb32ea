#!/bin/sh
# Compiles through ccache with paths hashed relative to the source folder, so that every build
# folder and every fresh clone share one cache.
CCACHE_BASEDIR="$(cd "$(dirname "$0")/.." && pwd)" CCACHE_MAXSIZE=20G exec ccache "$@"
