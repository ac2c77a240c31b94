#!/usr/bin/env node
// hallo-wasi [ARG...]: runs hallo.wasm, the module beside this file, under
// Node's node:wasi (wasi-runner.mjs says what it gets, and what the runner's
// own failures exit with). hallo reads no ARG.
import { runWasiCommand } from './wasi-runner.mjs';

await runWasiCommand(new URL('hallo.wasm', import.meta.url), process.argv.slice(2), 'hallo');
