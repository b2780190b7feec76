// The page's figures, as `name value unit` lines: its frame time in headless Chromium (software
// WebGL2) in a room of 8 soldiers (the page's and 7 headless peers'), and its round trip to the
// relay on loopback. Figures only: nothing here passes or fails on a value.
import {mkdtempSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fail, hostBuild, openBrowser, openPage, pageStatus, servePage, start, startRelay, waitUntil} from './browser.mjs';

const soldiers = 8;
const profile = (name) => `waitfor "Player Profile" 30\nclear 1\ntype 1 "${name}"\npress "Save"\nwaitfor "Play Now" 20\npress "Play Now"\n`;
const team = (i) => (i % 2 === 0 ? 'Swat' : 'Militia');
const hostScript = profile('P0') + `waitfor "Create New Room" 30\npress "Create New Room"\nwaitfor "Create" 10\nclear 1\n` +
  `type 1 "Figures"\npress "Create"\nwaitscene Harbour 60\nwaitfor "Swat" 20\npress "Swat"\nwait 240\nquit\n`;
const guestScript = (i) => profile(`P${i}`) + `waitfor "Figures" 90\npress "Figures"\nwaitfor "Connect" 20\npress "Connect"\n` +
  `waitscene Harbour 90\nwaitfor "${team(i)}" 60\npress "${team(i)}"\nwait 240\nquit\n`;

const dir = mkdtempSync(join(tmpdir(), 'skarnhold-figures-'));
const {server, url} = await servePage();
const {udp, ws} = await startRelay();
const client = join(hostBuild, 'apps/skarnhold/skarnhold');
for (let i = 0; i < soldiers - 1; ++i) {
  writeFileSync(join(dir, `p${i}.txt`), i === 0 ? hostScript : guestScript(i));
  start(client, ['--headless', '--relay', `127.0.0.1:${udp}`, '--store', 'none', '--seed', String(100 + i),
                 '--script', join(dir, `p${i}.txt`)]);
  if (i === 0) await new Promise((ok) => setTimeout(ok, 3000));  // the room exists before the guests look
}
const browser = await openBrowser();
try {
  const {page} = await openPage(browser, url, {relay: `127.0.0.1:${ws}`, script: guestScript(soldiers - 1), seed: 1});
  const call = (name) => page.evaluate((n) => Module.ccall(n, 'number', [], []), name);
  const soldierCount = () => page.evaluate(() => new Set((Module.skarnholdTrace || []).map((l) => JSON.parse(l))
    .filter((e) => e.type === 'player' && e.props && e.props.Team !== undefined).map((e) => e.actor)).size);
  await waitUntil(async () => {
    const status = await pageStatus(page);
    if (status && status.startsWith('FAILED')) throw new Error(`the page's run ${status}`);
    return (await soldierCount()) >= soldiers;
  }, 240, `${soldiers} players with a team in the room`);
  await new Promise((ok) => setTimeout(ok, 10000));  // every soldier spawned and a full window of frames
  const figures = await page.evaluate(() => Module.skarnholdFigures);
  const rtt = await call('skarnhold_round_trip_ms');
  console.log(`web_soldiers_seen ${await soldierCount()} soldiers`);
  console.log(`web_frame_work_median ${figures.workMedianMs.toFixed(2)} ms`);
  console.log(`web_frame_work_p95 ${figures.workP95Ms.toFixed(2)} ms`);
  console.log(`web_frame_interval_median ${figures.intervalMedianMs.toFixed(2)} ms`);
  console.log(`web_draw_calls ${figures.drawCalls} calls`);
  console.log(`web_relay_round_trip ${rtt} ms`);
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
process.exit(0);
