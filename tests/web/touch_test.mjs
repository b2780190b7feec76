// Two fingers on the HUD at once: the left one pushes the movement stick forward, the right one
// holds the fire button. The soldier walks while the input record holds the fire request, and a
// loaded weapon in hand fires: the HUD's count of its rounds drops.
import {fail, openBrowser, openPage, pageStatus, pageTrace, servePage, startRelay, waitUntil} from './browser.mjs';

const script = `
waitfor "Player Profile" 20
clear 1
type 1 "Cy"
press "Save"
waitfor "Play Now" 10
press "Play Now"
waitfor "Create New Room" 30
press "Create New Room"
waitfor "Create" 10
clear 1
type 1 "Touch Range"
press "Create"
waitscene Harbour 60
waitfor "Swat" 20
press "Swat"
wait 120
quit
`;

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const {server, url} = await servePage();
const {relay, ws} = await startRelay();
const browser = await openBrowser();
try {
  const {page, errors} = await openPage(browser, url, {relay: `127.0.0.1:${ws}`, script, seed: 9});
  const point = (name) => page.evaluate((n) => JSON.parse(Module.ccall('skarnhold_hud_point', 'string', ['string'], [n])), name);
  await waitUntil(async () => {
    const status = await pageStatus(page);
    if (status && status.startsWith('FAILED')) throw new Error(`the page's run ${status}`);
    return (await pageTrace(page)).some((e) => e.type === 'soldier') && (await point('Fire button background'));
  }, 150, 'the soldier to spawn with the HUD shown');
  await sleep(1500);  // the spawn's own moment passes
  const stick = await point('Moviment Circle');
  const fire = await point('Fire button background');
  if (!stick || !fire) fail(`no HUD points: stick ${JSON.stringify(stick)}, fire ${JSON.stringify(fire)}`);
  const before = await pageTrace(page);
  const firstPosition = before.filter((e) => e.type === 'soldier').at(-1).position;
  // The HUD's readouts of the weapon in hand, "ROUNDS / RESERVE NAME", as round counts.
  const roundCounts = (trace) => trace.filter((e) => e.type === 'hud' && e.weapon !== undefined).map((e) => {
    const m = e.weapon.match(/^(\d+) \/ \d+ /);
    return m ? Number(m[1]) : -1;
  });
  const rounds = (trace) => roundCounts(trace).at(-1) ?? -1;
  // A soldier whose weapon comes unloaded ("0 / 0 Rifle") cannot fire: then the shot is the fire
  // request the HUD put on the input record, checked below with the stick.
  const roundsBefore = rounds(before);

  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const left = (dy) => ({x: stick.x, y: stick.y - dy, id: 1, radiusX: 4, radiusY: 4, force: 1});
  const right = {x: fire.x, y: fire.y, id: 2, radiusX: 4, radiusY: 4, force: 1};
  await touch('touchStart', [left(0)]);
  await sleep(100);
  await touch('touchStart', [left(0), right]);
  for (let dy = 10; dy <= 60; dy += 10) {
    await touch('touchMove', [left(dy), right]);
    await sleep(50);
  }
  await sleep(2500);
  await touch('touchEnd', []);
  await sleep(500);

  const after = await pageTrace(page);
  const touches = after.filter((e) => e.type === 'touch');
  // The state of the shared input record, replayed from its changes.
  let move = [0, 0], firing = false, both = false;
  for (const e of touches) {
    if (e.move !== undefined) move = e.move;
    if (e.fire !== undefined) firing = e.fire;
    if (move[1] > 0.5 && firing) both = true;
  }
  if (!both) fail(`the stick and the fire button were never held together: ${JSON.stringify(touches)}`);
  const lastPosition = after.filter((e) => e.type === 'soldier').at(-1).position;
  const walked = Math.hypot(lastPosition[0] - firstPosition[0], lastPosition[2] - firstPosition[2]);
  if (walked < 1) fail(`the soldier moved ${walked} m (from ${firstPosition} to ${lastPosition})`);
  // The fewest rounds shown since the fingers came down (an emptied weapon reloads by itself,
  // and on a slow machine the reload may be over before the trace is read).
  const roundsAfter = Math.min(...roundCounts(after.slice(before.length)), roundsBefore);
  if (roundsBefore > 0 && roundsAfter >= roundsBefore) fail(`the weapon in hand kept its ${roundsBefore} rounds: no shot`);
  if (errors.length) fail(`the page reported errors: ${errors.join('; ')}`);
  console.log(`walked ${walked.toFixed(2)} m; rounds in hand ${roundsBefore}, down to ${roundsAfter}`);
} catch (e) {
  console.error(`relay:\n${relay.lines.slice(-10).join('\n')}`);
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
process.exit(0);
