#!/usr/bin/env node
// Runs a WASI (preview1) command module under Node's node:wasi:
//
//   node wasi-runner.mjs MODULE.wasm [ARG...]
//
// which is how the build's tests start hallo.wasm, and hallo-wasi.mjs, the
// packages' command, starts the module beside it. The module gets its ARGs
// after argv[0], no environment variable, no folder, and this process's own
// standard input, output and error; its exit status becomes this process's.
// The runner writes nothing of its own unless it fails, and then one line on
// standard error and a status that no run of hallo gives (0, 1 or 141), so
// that a caller can tell a runner that failed from the probe's answer:
//   125  the runner cannot work: no module named, Node too old or without
//        node:wasi, or an error of its own
//   126  the module cannot run: not a WebAssembly module, or one that WASI
//        preview1's imports do not satisfy, or one with no _start
//   127  the module cannot be read: no such file, a folder, no permission
//   134  the module trapped (unreachable, a memory access out of bounds), as
//        an abort shows in a shell
// It stays readable to an old Node, so that it reaches the version check:
// node:wasi is imported only then, once its warning is silenced.
import { fileURLToPath } from 'node:url';

export const RUNNER = 125, CANNOT_RUN = 126, NOT_FOUND = 127, TRAP = 134;
// node:wasi's getImportObject() came with Node 20.
const NODE_MAJOR = 20;

export function fail(status, message) {
    try {
        process.stderr.write(`hallo-wasi: ${message}\n`);
    } catch {
        // Standard error closed: the status still says it.
    }
    process.exitCode = status;
}

const describe = (e) => (e && e.message ? e.message : String(e));

// Node ends an uncaught error with status 1, which is hallo's own.
process.on('uncaughtException', (e) => {
    fail(RUNNER, `internal error: ${describe(e)}`);
    process.exit(RUNNER);
});

// node:wasi is experimental in Node 20 and says so on standard error when it
// loads: that one warning is dropped, and every other still shows.
const emitWarning = process.emitWarning;
process.emitWarning = function (warning, ...rest) {
    const type = typeof rest[0] === 'string' ? rest[0] : rest[0] && rest[0].type;
    const name = (warning && warning.name) || type;
    const text = typeof warning === 'string' ? warning : warning && warning.message;
    if (name === 'ExperimentalWarning' && /^WASI\b/.test(String(text))) {
        return undefined;
    }
    return emitWarning.call(process, warning, ...rest);
};

// Runs the module at PATH (a path or a file: URL) with ARGS, and sets
// process.exitCode to its status, or to one of the runner's own.
export async function runWasiCommand(path, args, argv0 = String(path)) {
    try {
        await run(path, args, argv0);
    } catch (e) {
        fail(RUNNER, `internal error: ${describe(e)}`);
    }
}

async function run(path, args, argv0) {
    const major = Number(process.versions.node.split('.')[0]);
    if (!(major >= NODE_MAJOR)) {
        return fail(RUNNER, `needs Node ${NODE_MAJOR} or newer, and this is ${process.versions.node}`);
    }
    const { readFile } = await import('node:fs/promises');
    let wasiModule;
    try {
        wasiModule = await import('node:wasi');
    } catch (e) {
        return fail(RUNNER, `this Node (${process.version}) has no node:wasi: ${describe(e)}`);
    }
    let bytes;
    try {
        bytes = await readFile(path);
    } catch (e) {
        return fail(NOT_FOUND, `cannot read ${argv0}: ${e.code || describe(e)}`);
    }
    let wasi, instance;
    try {
        wasi = new wasiModule.WASI({
            version: 'preview1',
            args: [argv0, ...args],
            env: {},
            preopens: {},
            stdin: 0,
            stdout: 1,
            stderr: 2,
            returnOnExit: true,
        });
        const module = await WebAssembly.compile(bytes);
        instance = await WebAssembly.instantiate(module, wasi.getImportObject());
    } catch (e) {
        return fail(CANNOT_RUN, `cannot run ${argv0}: ${describe(e)}`);
    }
    if (typeof instance.exports._start !== 'function') {
        return fail(CANNOT_RUN, `cannot run ${argv0}: not a WASI command module (no _start)`);
    }
    let status;
    try {
        status = wasi.start(instance);
    } catch (e) {
        if (e instanceof WebAssembly.RuntimeError) {
            return fail(TRAP, `${argv0} trapped: ${describe(e)}`);
        }
        return fail(RUNNER, `${argv0}: ${describe(e)}`);
    }
    // start() gives proc_exit's status, or 0 when _start returned.
    process.exitCode = typeof status === 'number' ? status : 0;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
    const [module, ...args] = process.argv.slice(2);
    if (module === undefined) {
        fail(RUNNER, 'usage: wasi-runner.mjs MODULE.wasm [ARG...]');
    } else {
        await runWasiCommand(module, args);
    }
}
