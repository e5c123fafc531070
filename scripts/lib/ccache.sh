# ccache for the build scripts, when it is installed: objects are keyed by paths relative to the
# checkout with the build folder left out, so another checkout or build folder of the same
# sources reuses them, and the precompiled headers are cacheable. Sets ccache_launcher, the
# CMake options that put ccache in front of the compilers (empty without ccache).
# shellcheck shell=bash
ccache_launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
    ccache_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
