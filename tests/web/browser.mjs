// What the browser tests share: the page served on loopback, the relay and headless peers as
// processes, and headless Chromium (software WebGL2) driven through puppeteer-core.
import {spawn} from 'node:child_process';
import {createReadStream, existsSync, readFileSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize} from 'node:path';
import puppeteer from 'puppeteer-core';

export const pageDir = process.env.SKARNHOLD_PAGE_DIR;
export const hostBuild = process.env.SKARNHOLD_HOST_BUILD;
export const chromium = process.env.SKARNHOLD_CHROMIUM || '/usr/bin/chromium';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};

export function fail(message) {
  console.error(`FAILED: ${message}`);
  process.exit(1);
}

// A static server of the page's folder on a free loopback port.
export async function servePage() {
  if (!pageDir || !existsSync(join(pageDir, 'skarnhold-web.wasm'))) fail(`no page built in ${pageDir}`);
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
    const file = join(pageDir, path || 'index.html');
    if (!file.startsWith(pageDir) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
    createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {server, url: `http://127.0.0.1:${server.address().port}/index.html`};
}

const children = [];
process.on('exit', () => children.forEach((c) => c.exitCode === null && c.kill('SIGKILL')));

// A process whose output lines are kept; `waitLine(re)` resolves with the first match.
export function start(command, args) {
  const child = spawn(command, args, {stdio: ['ignore', 'pipe', 'pipe']});
  children.push(child);
  const lines = [];
  const waiters = [];
  const take = (chunk) => {
    for (const line of chunk.toString().split('\n')) {
      if (!line) continue;
      lines.push(line);
      for (const w of waiters.splice(0)) (w.re.test(line) ? w.ok(line.match(w.re)) : waiters.push(w));
    }
  };
  child.stdout.on('data', take);
  child.stderr.on('data', take);
  const exited = new Promise((ok) => child.on('exit', (code) => ok(code)));
  return {
    child, lines, exited,
    waitLine(re, seconds = 10) {
      const found = lines.find((l) => re.test(l));
      if (found) return Promise.resolve(found.match(re));
      return new Promise((ok, no) => {
        waiters.push({re, ok});
        setTimeout(() => no(new Error(`no line matching ${re} in ${seconds} s; output:\n${lines.join('\n')}`)), seconds * 1000);
      });
    },
  };
}

// The relay with its UDP and WebSocket doors on free loopback ports.
export async function startRelay() {
  const relay = start(join(hostBuild, 'apps/relay/skarnhold-relay'),
                      ['--listen', '127.0.0.1:0', '--websocket', '127.0.0.1:0', '--stats-interval', '0']);
  const udp = Number((await relay.waitLine(/^listening on 127\.0\.0\.1:(\d+)/))[1]);
  const ws = Number((await relay.waitLine(/^websocket listening on 127\.0\.0\.1:(\d+)/))[1]);
  return {relay, udp, ws};
}

export async function openBrowser() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--window-size=1280,720',
           '--disable-gpu-vsync', '--hide-scrollbars'],
  });
}

// A page of the game at 1280x720 with touch, `query` added to its address.
export async function openPage(browser, url, query = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 720, hasTouch: true, isMobile: false});
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' && !/favicon/.test(m.text())) errors.push(m.text()); });
  await page.goto(`${url}?${new URLSearchParams(query)}`);
  return {page, errors};
}

// The page's trace as parsed entries.
export async function pageTrace(page) {
  const lines = await page.evaluate(() => (typeof Module === 'undefined' ? [] : Module.skarnholdTrace || []));
  return lines.flatMap((l) => { try { return [JSON.parse(l)]; } catch { return []; } });
}

export async function pageStatus(page) {
  return page.evaluate(() => (typeof Module === 'undefined' ? undefined : Module.skarnholdStatus));
}

// Polls `check` (async, truthy when done) every quarter second for up to `seconds`.
export async function waitUntil(check, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await new Promise((ok) => setTimeout(ok, 250));
  }
}

export function readTrace(path) {
  if (!existsSync(path)) return [];
  return readFileSync(path, 'utf8').split('\n').flatMap((l) => { try { return [JSON.parse(l)]; } catch { return []; } });
}

export function shownLabels(entry) {
  return entry.type === 'gui' ? (entry.controls || []).map((c) => c.text) : [];
}
