// Runs hallo.wasm, beside this page, in the browser's own WebAssembly engine
// with @bjorn3/browser_wasi_shim for WASI (bundled into hallo-page.js when
// the project is built, so that the page fetches nothing else): argv[0]
// alone, no environment, an empty standard input, and standard output and
// error collected as bytes. Shows them and the exit status, and leaves them
// in window.halloResult for a test to read.
import { WASI, File, OpenFile, ConsoleStdout } from '@bjorn3/browser_wasi_shim';

function collector() {
    const chunks = [];
    return {
        fd: new ConsoleStdout((data) => chunks.push(new Uint8Array(data))),
        bytes() {
            const all = new Uint8Array(chunks.reduce((n, chunk) => n + chunk.length, 0));
            let at = 0;
            for (const chunk of chunks) {
                all.set(chunk, at);
                at += chunk.length;
            }
            return all;
        },
    };
}

const byId = (id) => document.getElementById(id);

async function run() {
    const stdout = collector();
    const stderr = collector();
    const wasi = new WASI(['hallo'], [], [new OpenFile(new File([])), stdout.fd, stderr.fd]);
    const { instance } = await WebAssembly.instantiateStreaming(fetch('hallo.wasm'), {
        wasi_snapshot_preview1: wasi.wasiImport,
    });
    const status = wasi.start(instance);
    return { status, stdout: stdout.bytes(), stderr: stderr.bytes() };
}

try {
    const { status, stdout, stderr } = await run();
    byId('stdout').textContent = new TextDecoder().decode(stdout);
    byId('count').textContent = String(stdout.length);
    byId('bytes').textContent = Array.from(stdout, (b) => b.toString(16).padStart(2, '0')).join(' ');
    byId('status').textContent = String(status);
    byId('stderr-count').textContent = String(stderr.length);
    window.halloResult = { status, stdout: Array.from(stdout), stderr: Array.from(stderr) };
} catch (e) {
    byId('status').textContent = 'failed';
    byId('error').hidden = false;
    byId('error').textContent = String(e && e.stack ? e.stack : e);
    window.halloResult = { error: String(e) };
}
document.documentElement.dataset.done = 'yes';
