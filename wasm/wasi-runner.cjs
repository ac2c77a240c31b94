#!/usr/bin/env node
// Runs a WASI (preview1) command module under Node:
//
//   node wasi-runner.cjs MODULE.wasm [ARG...]
//
// which is how the build's tests start hallo.wasm. The packages' command,
// hallo-wasi.cjs [ARG...], is this file with COMMAND set to hallo, which runs
// hallo.wasm beside it: cmake/wasm.cmake writes it so, as one file, since
// Node's require() of a second one costs some 2 % of Node's own start. The
// module gets its ARGs after argv[0], no environment variable, no folder,
// and this process's own standard input, output and error; its exit status
// becomes this process's.
//
// The runner gives the module its WASI functions itself, and only those the
// module imports: Node's node:wasi builds all of preview1 on every start,
// which costs more than the whole of hallo's run. A run is synchronous from
// start to exit, and the runner is CommonJS: Node's ES module loader alone
// costs more than that too.
//
// The runner writes nothing of its own unless it fails, and then one line on
// standard error (a path is quoted as JSON, so a newline in it shows as \n)
// and a status that no run of hallo gives (0, 1 or 141), so that a caller can
// tell a runner that failed from the probe's answer:
//   125  the runner cannot work: no module named, Node too old, or an error
//        of its own
//   126  the module cannot run: not a WebAssembly module, or one with no
//        _start or no memory, or one that imports what the runner does not
//        give (the message names it)
//   127  the module cannot be read: no such file, no permission, not a
//        regular file (a folder, a FIFO, a device), or larger than MAX_BYTES
//   134  the module trapped (unreachable, a memory access out of bounds), as
//        an abort shows in a shell
'use strict';
const fs = require('fs');

const RUNNER = 125, CANNOT_RUN = 126, CANNOT_READ = 127, TRAP = 134;
// The package asks for Node 20 (package.json's engines), the oldest that the
// tests run it on.
const NODE_MAJOR = 20;
// hallo.wasm is some 18 KiB, and a large program's module some MiB: what is
// larger than this is no module meant for this runner, and is refused before
// it is read into memory.
const MAX_BYTES = 64 * 1024 * 1024;
// The module that this file runs, COMMAND.wasm beside it, when it is a
// package's command; none in wasi-runner.cjs, which runs the one it is given.
const COMMAND = '';

function fail(status, message) {
    try {
        fs.writeSync(2, `hallo-wasi: ${message.replace(/\n/g, '\\n')}\n`);
    } catch (e) {
        // Standard error closed: the status still says it.
    }
    return status;
}

const describe = (e) => (e && e.message ? e.message : String(e));

// WASI's error numbers for what writing to a standard stream can meet; any
// other is an I/O error.
const ERRNO = { EAGAIN: 6, EBADF: 8, EDQUOT: 19, EFBIG: 22, EINTR: 27, EINVAL: 28, EIO: 29, ENOSPC: 51, EPIPE: 64 };
const errno = (e) => ERRNO[e && e.code] || ERRNO.EIO;
const NOTCAPABLE = 76;
const FILETYPE_CHARACTER_DEVICE = 2, FILETYPE_REGULAR_FILE = 4;
// The rights are a 64-bit field, set here as two 32-bit halves: BigInt is
// newer than the oldest Node that must still reach the version check.
const RIGHTS_FD_WRITE = 1 << 6;

// Thrown by proc_exit, to leave the module wherever it is.
class Exit {
    constructor(status) {
        this.status = status;
    }
}

// What every run calls is written as a function expression in parentheses,
// (function NAME(...) {...}), which V8 compiles as it reads the file: any
// other function it only skims then, and reads again on its first call.

// The preview1 functions that this runner gives, each made for one module's
// memory. Each takes every parameter of its WASI signature, used or not:
// V8 makes one wrapper for each signature whose JavaScript function takes
// as many parameters, and one more for each that takes fewer. A module
// sees only the standard streams, fds 0 to 2, with the right to write and
// no other: the runner cannot seek (Node has no lseek), and with no seek
// right a character device is a terminal to the C library, which then
// writes it by lines.
const functions = {
    fd_write: (function (env) {
        return (function fd_write(fd, iovs, count, written) {
            const view = env.view();
            const buffers = [];
            for (let i = 0; i < count; i++) {
                const base = view.getUint32(iovs + 8 * i, true);
                buffers.push(new Uint8Array(view.buffer, base, view.getUint32(iovs + 8 * i + 4, true)));
            }
            let n;
            try {
                n = fs.writevSync(fd, buffers);
            } catch (e) {
                return errno(e);
            }
            view.setUint32(written, n, true);
            return 0;
        });
    }),
    fd_fdstat_get: (function (env) {
        return (function fd_fdstat_get(fd, stat) {
            if (fd > 2) {
                return ERRNO.EBADF;
            }
            let st;
            try {
                st = fs.fstatSync(fd);
            } catch (e) {
                return errno(e);
            }
            const view = env.view();
            view.setUint8(stat, st.isCharacterDevice() ? FILETYPE_CHARACTER_DEVICE :
                st.isFile() ? FILETYPE_REGULAR_FILE : 0);
            view.setUint16(stat + 2, 0, true);
            view.setUint32(stat + 8, RIGHTS_FD_WRITE, true);
            view.setUint32(stat + 12, 0, true);
            view.setUint32(stat + 16, 0, true);
            view.setUint32(stat + 20, 0, true);
            return 0;
        });
    }),
    fd_seek: (function () {
        return (fd, offset, whence, position) => (fd > 2 ? ERRNO.EBADF : NOTCAPABLE);
    }),
    fd_close: (function () {
        return (fd) => {
            if (fd > 2) {
                return ERRNO.EBADF;
            }
            try {
                fs.closeSync(fd);
            } catch (e) {
                return errno(e);
            }
            return 0;
        };
    }),
    proc_exit: (function () {
        return (function proc_exit(status) {
            throw new Exit(status);
        });
    }),
    // Each string NUL-terminated, as the C library reads them.
    args_sizes_get: (env) => (count, size) => {
        const view = env.view();
        view.setUint32(count, env.args.length, true);
        view.setUint32(size, env.args.reduce((n, arg) => n + arg.length + 1, 0), true);
        return 0;
    },
    args_get: (env) => (pointers, strings) => {
        const view = env.view();
        env.args.forEach((arg, i) => {
            view.setUint32(pointers + 4 * i, strings, true);
            new Uint8Array(view.buffer).set(arg, strings);
            view.setUint8(strings + arg.length, 0);
            strings += arg.length + 1;
        });
        return 0;
    },
    environ_sizes_get: (env) => (count, size) => {
        const view = env.view();
        view.setUint32(count, 0, true);
        view.setUint32(size, 0, true);
        return 0;
    },
    environ_get: () => (pointers, strings) => 0,
};

// The module's bytes, or the status of a failure. The file is opened without
// blocking and then asked what it is, so that a FIFO with no writer is
// refused at once rather than waited on, and what is checked is what is read.
const read = (function read(path) {
    const name = JSON.stringify(String(path));
    let fd;
    try {
        fd = fs.openSync(path, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    } catch (e) {
        return fail(CANNOT_READ, `cannot read ${name}: ${e.code || describe(e)}`);
    }
    try {
        const st = fs.fstatSync(fd);
        if (!st.isFile()) {
            return fail(CANNOT_READ, `cannot read ${name}: not a regular file`);
        }
        if (st.size > MAX_BYTES) {
            return fail(CANNOT_READ, `cannot read ${name}: larger than ${MAX_BYTES} bytes`);
        }
        // A file that grows meanwhile is read no further than its size was.
        // readvSync, not readSync: its checks of the arguments are those
        // that fd_write's writevSync compiles in every run anyway.
        const bytes = new Uint8Array(st.size);
        let n = 0, got;
        while (n < bytes.length && (got = fs.readvSync(fd, [bytes.subarray(n)])) > 0) {
            n += got;
        }
        return bytes.subarray(0, n);
    } catch (e) {
        return fail(CANNOT_READ, `cannot read ${name}: ${e.code || describe(e)}`);
    } finally {
        fs.closeSync(fd);
    }
});

// Runs the module at PATH with ARGS, and gives its status, or one of the
// runner's own.
const runWasiCommand = (function runWasiCommand(path, args, argv0 = String(path)) {
    try {
        return run(path, args, argv0);
    } catch (e) {
        return fail(RUNNER, `internal error: ${describe(e)}`);
    }
});

const run = (function run(path, args, argv0) {
    const major = Number(process.versions.node.split('.')[0]);
    if (!(major >= NODE_MAJOR)) {
        return fail(RUNNER, `needs Node ${NODE_MAJOR} or newer, and this is ${process.versions.node}`);
    }
    const bytes = read(path);
    if (typeof bytes === 'number') {
        return bytes;
    }
    const name = JSON.stringify(String(path));
    let memory, encoded;
    const env = {
        // Encoded only for a module that asks for them, as hallo does not.
        get args() {
            return encoded || (encoded = [argv0, ...args].map((arg) => Buffer.from(arg)));
        },
        view: (function view() {
            return new DataView(memory.buffer);
        }),
    };
    let instance;
    try {
        const module = new WebAssembly.Module(bytes);
        const imports = {};
        for (const wanted of WebAssembly.Module.imports(module)) {
            const give = wanted.module === 'wasi_snapshot_preview1' && wanted.kind === 'function' &&
                Object.prototype.hasOwnProperty.call(functions, wanted.name) && functions[wanted.name];
            if (!give) {
                return fail(CANNOT_RUN,
                    `cannot run ${name}: it imports ${wanted.module}.${wanted.name}, which this runner does not give`);
            }
            imports[wanted.module] = imports[wanted.module] || {};
            imports[wanted.module][wanted.name] = give(env);
        }
        instance = new WebAssembly.Instance(module, imports);
    } catch (e) {
        return fail(CANNOT_RUN, `cannot run ${name}: ${describe(e)}`);
    }
    const { _start, memory: exported } = instance.exports;
    if (typeof _start !== 'function') {
        return fail(CANNOT_RUN, `cannot run ${name}: not a WASI command module (no _start)`);
    }
    if (!(exported instanceof WebAssembly.Memory)) {
        return fail(CANNOT_RUN, `cannot run ${name}: not a WASI command module (no memory)`);
    }
    memory = exported;
    try {
        _start();
    } catch (e) {
        if (e instanceof Exit) {
            return e.status;
        }
        if (e instanceof WebAssembly.RuntimeError) {
            return fail(TRAP, `${name} trapped: ${describe(e)}`);
        }
        return fail(RUNNER, `${name}: ${describe(e)}`);
    }
    // _start returned: the status is 0, as a C main returning 0 gives.
    return 0;
});

module.exports = { runWasiCommand };

// The process exits at once with the status: every write, the module's and
// the runner's, is synchronous and done by then, and what Node would do on
// the way out of a script that ends is work for nothing.
if (require.main === module) {
    if (COMMAND) {
        process.exit(runWasiCommand(`${__dirname}/${COMMAND}.wasm`, process.argv.slice(2), COMMAND));
    } else {
        const [path, ...args] = process.argv.slice(2);
        process.exit(path === undefined ?
            fail(RUNNER, 'usage: wasi-runner.cjs MODULE.wasm [ARG...]') : runWasiCommand(path, args));
    }
}
