part "every other Debian release, as a builder"
await "${builders[@]}"
