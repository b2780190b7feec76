// A browser peer (WebSocket) and a headless peer (UDP) meet in one room through one relay, and
// each sees the other's chat line.
import {join} from 'node:path';
import {mkdtempSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {fail, hostBuild, openBrowser, openPage, pageStatus, pageTrace, readTrace, servePage, start, startRelay,
        waitUntil} from './browser.mjs';

const hostScript = `
waitfor "Player Profile" 10
clear 1
type 1 "Ann"
press "Save"
waitfor "Play Now" 10
press "Play Now"
waitfor "Create New Room" 20
press "Create New Room"
waitfor "Create" 10
clear 1
type 1 "Web Meeting"
press "Create"
waitscene Harbour 30
waitfor "Swat" 10
press "Swat"
waitplayers 2 90
wait 3
press "Chat"
waitfor "Send" 5
type 1 "hello from udp"
press "Send"
wait 20
quit
`;
const guestScript = `
waitfor "Player Profile" 20
clear 1
type 1 "Bea"
press "Save"
waitfor "Play Now" 10
press "Play Now"
waitfor "Web Meeting" 60
press "Web Meeting"
waitfor "Connect" 10
press "Connect"
waitscene Harbour 60
waitplayers 2 30
waitfor "Militia" 20
press "Militia"
wait 3
press "Chat"
waitfor "Send" 10
type 1 "hello from the browser"
press "Send"
wait 15
quit
`;

const dir = mkdtempSync(join(tmpdir(), 'skarnhold-meet-'));
const {writeFileSync} = await import('node:fs');
writeFileSync(join(dir, 'host.txt'), hostScript);
const {server, url} = await servePage();
const {relay, udp, ws} = await startRelay();
const host = start(join(hostBuild, 'apps/skarnhold/skarnhold'),
                   ['--headless', '--relay', `127.0.0.1:${udp}`, '--store', 'none', '--seed', '7',
                    '--script', join(dir, 'host.txt'), '--trace', join(dir, 'host.jsonl')]);
const browser = await openBrowser();
const chats = (trace) => trace.filter((e) => e.type === 'chat').map((e) => `${e.sender}: ${e.text}`);
try {
  // The room browser lists the rooms of its last refresh, so the browser opens its list once the
  // headless peer's room exists.
  await waitUntil(() => readTrace(join(dir, 'host.jsonl')).some((e) => e.type === 'scene' && e.name === 'Harbour'),
                  60, 'the headless peer in its room');
  const {page, errors} = await openPage(browser, url, {relay: `127.0.0.1:${ws}`, script: guestScript, seed: 8});
  await waitUntil(async () => {
    const status = await pageStatus(page);
    if (status && status.startsWith('FAILED')) throw new Error(`the page's run ${status}`);
    return chats(await pageTrace(page)).some((c) => c.includes('hello from udp')) &&
           chats(readTrace(join(dir, 'host.jsonl'))).some((c) => c.includes('hello from the browser'));
  }, 150, 'both chat lines on both peers');
  const pageChats = chats(await pageTrace(page));
  const hostChats = chats(readTrace(join(dir, 'host.jsonl')));
  if (!pageChats.some((c) => c === 'Ann: hello from udp')) fail(`the browser saw ${JSON.stringify(pageChats)}`);
  if (!hostChats.some((c) => c === 'Bea: hello from the browser')) fail(`the headless peer saw ${JSON.stringify(hostChats)}`);
  if (errors.length) fail(`the page reported errors: ${errors.join('; ')}`);
  if (!relay.lines.some((l) => /connect/i.test(l))) fail('the relay logged no connection');
  console.log('the browser and the headless peer met and chatted');
} catch (e) {
  console.error(`headless peer:\n${host.lines.slice(-20).join('\n')}\nrelay:\n${relay.lines.slice(-20).join('\n')}`);
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
process.exit(0);
