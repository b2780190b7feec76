// The page loads in headless Chromium, draws with WebGL2 and shows the menu's first window.
import {fail, openBrowser, openPage, pageStatus, pageTrace, servePage, shownLabels, waitUntil} from './browser.mjs';

const {server, url} = await servePage();
const browser = await openBrowser();
try {
  // No relay answers on this port: the menu shows all the same.
  const {page, errors} = await openPage(browser, url, {relay: '127.0.0.1:9'});
  await waitUntil(async () => (await pageTrace(page)).some((e) => shownLabels(e).includes('Player Profile')), 60,
                  'the menu\'s "Player Profile" window');
  const trace = await pageTrace(page);
  const scene = trace.find((e) => e.type === 'scene');
  if (!scene || scene.name !== 'Menu') fail(`the first scene is ${JSON.stringify(scene)}, not the menu`);
  const status = await pageStatus(page);
  if (status !== 'running') fail(`the page's status is ${status}`);
  // The canvas shows a picture, not one flat colour: sky, ground and the window differ.
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl2');
    const seen = new Set();
    const pixel = new Uint8Array(4);
    for (let y = 0.1; y < 1; y += 0.2)
      for (let x = 0.1; x < 1; x += 0.2) {
        gl.readPixels(Math.floor(x * canvas.width), Math.floor(y * canvas.height), 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        seen.add(pixel.join(','));
      }
    return {count: seen.size, width: canvas.width, height: canvas.height};
  });
  if (colours.count < 3) fail(`the canvas shows ${colours.count} colour(s) at 25 points`);
  if (colours.width !== 1280 || colours.height !== 720) fail(`the canvas is ${colours.width}x${colours.height}, not the page's size`);
  // The page does not scroll under a finger.
  const touchAction = await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).touchAction);
  if (touchAction !== 'none') fail(`the canvas's touch-action is ${touchAction}`);
  if (errors.length) fail(`the page reported errors: ${errors.join('; ')}`);
  console.log('the page shows the menu');
} catch (e) {
  fail(e.message);
} finally {
  await browser.close();
  server.close();
}
