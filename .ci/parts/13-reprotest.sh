part "reprotest"
await reprotest
