// The persistent store lives in the browser's storage: a name saved on the profile window is
// there again after the page is reloaded (the menu then skips the profile window and shows the
// saved name when the profile is opened).
import {fail, openBrowser, openPage, pageStatus, pageTrace, servePage, shownLabels, waitUntil} from './browser.mjs';

const first = `
waitfor "Player Profile" 30
clear 1
type 1 "Dee Stored"
press "Save"
waitfor "Play Now" 10
quit
`;
const second = `
waitfor "Play Now" 30
press "Profile"
waitfor "Player Profile" 10
wait 1
quit
`;

const finished = async (page, what) => {
  const status = await waitUntil(async () => {
    const s = await pageStatus(page);
    return s && s !== 'running' ? s : undefined;
  }, 90, what);
  if (!status.startsWith('done')) throw new Error(`${what}: ${status}`);
};

const {server, url} = await servePage();
const browser = await openBrowser();
try {
  // No relay answers on this port: the menu and its windows work all the same.
  const {page, errors} = await openPage(browser, url, {relay: '127.0.0.1:9', script: first});
  await finished(page, 'the first visit');
  await waitUntil(() => page.evaluate(() => Module.skarnholdStoreWrites > 0), 20, 'the store written to the browser');

  await page.goto(`${url}?${new URLSearchParams({relay: '127.0.0.1:9', script: second})}`);
  await finished(page, 'the visit after the reload');
  const shown = (await pageTrace(page)).map(shownLabels).filter((l) => l.length);
  const playNow = shown.findIndex((l) => l.includes('Play Now'));
  if (playNow < 0) fail('the reloaded page never showed the main menu');
  if (shown.slice(0, playNow).some((l) => l.includes('Player Profile')))
    fail('the reloaded page asked for a name again: the saved one was not kept');
  const profile = shown.find((l) => l.includes('Player Profile'));
  if (!profile || !profile.includes('Dee Stored'))
    fail(`the profile window after the reload shows ${JSON.stringify(profile)}, not the saved name`);
  if (errors.length) fail(`the page reported errors: ${errors.join('; ')}`);
  console.log('the saved name outlived the reload');
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
process.exit(0);
