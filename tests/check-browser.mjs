// node check-browser.mjs ARCHIVE REPORT NODE_MODULES: the page of the
// WebAssembly tar.gz ARCHIVE, unpacked, served on 127.0.0.1 (a port of its
// own) by a server of this test's, opened in Chromium (the one on PATH, or
// CHROMIUM), headless, driven by playwright-core from NODE_MODULES. The page
// must show the 16 bytes of REPORT, as text and as bytes, and status 1, with
// nothing on standard error, and fetch nothing but the server's files: every
// request is shown, and any other is refused and fails the test.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const [archive, reportFile, nodeModules] = process.argv.slice(2);
const expected = readFileSync(reportFile);
const { chromium } = await import(pathToFileURL(join(nodeModules, 'playwright-core', 'index.mjs')).href);
const executablePath = process.env.CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

const work = mkdtempSync(join(tmpdir(), 'hallo-page.'));
execFileSync('tar', ['-xzf', archive, '-C', work, '--wildcards', '*/share/hallo/web/*']);
// The archive's one top folder.
const [top] = readdirSync(work);
const root = join(work, top, 'share', 'hallo', 'web') + sep;

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const served = [];
const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = normalize(join(root, decodeURIComponent(path === '/' ? '/index.html' : path)));
    let status = 404, body = 'not found\n', type = 'text/plain';
    if (file.startsWith(root) && types[extname(file)]) {
        try {
            body = await readFile(file);
            status = 200;
            type = types[extname(file)];
        } catch {
            // Not there: 404.
        }
    }
    served.push(`${path} ${status}`);
    response.writeHead(status, { 'content-type': type, 'cache-control': 'no-store' });
    response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const foreign = [];
let browser;
let failed = false;
try {
    // Chromium's own services look up Google's hosts as it starts, which a
    // closed network refuses: no name resolves but the loopback's.
    browser = await chromium.launch({
        executablePath,
        headless: true,
        args: ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--disable-background-networking',
            '--disable-component-update', '--no-first-run'],
    });
    const context = await browser.newContext();
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url.startsWith(`${origin}/`) || url.startsWith('data:')) {
            return route.continue();
        }
        foreign.push(url);
        return route.abort();
    });
    const page = await context.newPage();
    page.on('request', (r) => console.log(`the page asks for ${r.url()}`));
    page.on('console', (m) => console.log(`the page's console.${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => console.log(`the page's error: ${e.message}`));
    await page.goto(`${origin}/`);
    await page.waitForSelector('html[data-done="yes"]', { timeout: 30000 });
    const result = await page.evaluate(() => window.halloResult);
    const shown = {
        text: await page.textContent('#stdout'),
        bytes: await page.textContent('#bytes'),
        status: await page.textContent('#status'),
    };
    const got = Buffer.from(result.stdout ?? []);
    const hex = [...expected].map((b) => b.toString(16).padStart(2, '0')).join(' ');
    const checks = [
        ['what the module wrote is the report', got.equals(expected), got.toString('hex') || result.error],
        ['nothing on standard error', (result.stderr ?? [1]).length === 0, JSON.stringify(result.stderr)],
        ['exit status 1', result.status === 1, result.status],
        ['the page shows the report as text', shown.text === expected.toString(), JSON.stringify(shown.text)],
        ['the page shows its bytes', shown.bytes === hex, shown.bytes],
        ['the page shows status 1', shown.status === '1', shown.status],
        ['nothing fetched from elsewhere', foreign.length === 0, foreign.join(' ')],
    ];
    for (const [name, ok, value] of checks) {
        console.log(`${ok ? 'ok  ' : 'FAIL'} ${name} (${value})`);
        failed ||= !ok;
    }
} finally {
    await browser?.close();
    server.close();
    rmSync(work, { recursive: true, force: true });
}
console.log(`served: ${served.join(', ')}`);
process.exitCode = failed ? 1 : 0;
