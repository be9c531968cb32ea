#!/bin/sh
# Compiles through ccache with paths hashed relative to the source folder, so that every build
# folder and every fresh clone share one cache. The framework's juce_core expands __DATE__ and
# __TIME__ (for a compilation date we never ask for), which would make every build of it a miss.
CCACHE_BASEDIR="$(cd "$(dirname "$0")/.." && pwd)" CCACHE_SLOPPINESS=time_macros CCACHE_MAXSIZE=20G exec ccache "$@"
