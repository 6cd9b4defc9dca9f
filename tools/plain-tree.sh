# Sourced by ./run.sh and tools/screenshots.sh: the plain tree ($BUILD_DIR, without sanitizers)
# is configured with the unity groups and the precompiled headers, as the sanitizer tree is,
# and without debug information (the same program, a fifth less compiling); a tree already
# configured so is left as it is (no configure step at a later run).
plain=(-DORVANE_UNITY=ON -DORVANE_PCH=ON -DORVANE_DEBUG_INFO=OFF)
if ! grep -qs '^ORVANE_UNITY:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt" ||
  ! grep -qs '^ORVANE_PCH:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt" ||
  ! grep -qs '^ORVANE_DEBUG_INFO:BOOL=OFF$' "$BUILD_DIR/CMakeCache.txt"; then
  export CMAKE_ARGS="${plain[*]} ${CMAKE_ARGS:-}"
fi
