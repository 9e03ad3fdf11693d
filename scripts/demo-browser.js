// `make demo`'s browser attendee: the relay (panecast_relay) joins the presenting client
// on loopback and serves the web page; headless Chromium opens it with the session's
// token and watches. When a line comes on standard input (or it closes), the canvas goes
// into OUT/browser.png at one pixel a frame pixel, and what the browser's window shows
// into OUT/browser-page.png. The relay ends with the share.
//
//   node demo-browser.js RELAY_PROGRAM SITE_FOLDER PRESENTER_PORT OUT_FOLDER
//
// Exits non-zero when the relay did not start or ended badly, or the page had taken
// nothing of the share by the time of the picture.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { launchChromium } = require('../tests/web/chromium_pages');
const { startRelay } = require('../tests/web/relay_process');

const [relayProgram, site, presenterPort, out] = process.argv.slice(2);
const kOwnId = 'browser';  // not the id the presenter grants control to: this one watches
const kRelayEndMs = 15000;  // after the picture, for the share to end at the presenter

function pictureWanted() {
  return new Promise((resolve) => {
    const lines = readline.createInterface({ input: process.stdin });
    lines.once('line', resolve);
    lines.once('close', resolve);
  });
}

async function main() {
  const token = crypto.randomBytes(16).toString('hex');
  const relay = await startRelay(relayProgram, presenterPort,
                                 ['--web-root', site, '--token', token]);
  const url = `http://127.0.0.1:${relay.webPort}/?token=${token}&id=${kOwnId}`;
  console.log(`relay: web page ${url}`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'panecast-demo-browser-'));
  const browser = await launchChromium(profile);
  let ok = true;
  try {
    const page = await browser.openPage(url);
    page.settled(1).then(() => console.log('browser: the first share message is on the canvas'),
                         () => {});
    await pictureWanted();
    await page.drawn();
    const taken = Number(await page.evaluate('document.body.dataset.settled || 0'));
    const size = await page.evaluate(
        "(() => { const c = document.getElementById('screen'); return [c.width, c.height]; })()");
    fs.writeFileSync(path.join(out, 'browser.png'), await page.canvasPng());
    fs.writeFileSync(path.join(out, 'browser-page.png'), await page.screenshotPng());
    console.log(`browser: ${taken} share messages drawn on a ${size[0]}x${size[1]} canvas`);
    if (!taken || size[0] < 2) {
      console.log('browser: the page took nothing of the share');
      ok = false;
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  const timer = setTimeout(() => relay.stop(), kRelayEndMs);
  const code = await relay.exited;
  clearTimeout(timer);
  for (const line of relay.lines) console.log(`relay: ${line}`);
  console.log(`relay: ended with code ${code}`);
  process.exit(ok && code === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
