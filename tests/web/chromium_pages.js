// Headless Chromium from Debian's package, driven over its DevTools protocol through one
// browser-wide connection (node-ws): each page is a target of its own on that connection,
// so one browser serves one test page or several attendees side by side. The browser
// tests and `make demo`'s browser attendee share it.
//
//   const browser = await launchChromium(profileFolder);
//   const page = await browser.openPage(url);
//   await page.settled(count); const rgba = await page.canvasRgba();
//   await browser.close();
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawn } = require('child_process');
const WebSocket = require('ws');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

function getJson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      let body = '';
      response.on('data', (c) => { body += c; });
      response.on('end', () => resolve(JSON.parse(body)));
    }).on('error', reject);
  });
}

// One page (a target) of the browser, spoken to through its session on the browser's
// connection.
class Page {
  constructor(send) { this.call = send; }

  async evaluate(expression) {
    const result = await this.call('Runtime.evaluate',
                                   { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(result.exceptionDetails.text);
    return result.result.value;
  }

  // Waits until the page has taken `count` messages and has them all on the canvas.
  async settled(count) {
    while (Number(await this.evaluate('document.body.dataset.settled || 0')) < count)
      await pause(20);
  }

  // The canvas's pixels, RGBA rows top down.
  async canvasRgba() {
    const text = await this.evaluate(`(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let s = '';
      for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
      return btoa(s);
    })()`);
    return Buffer.from(text, 'base64');
  }

  // The canvas at its own size (one pixel a frame pixel, whatever the page's scale), as
  // a PNG file's bytes.
  async canvasPng() {
    const url = await this.evaluate("document.getElementById('screen').toDataURL('image/png')");
    return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
  }

  // What the page shows in the browser's window, as a PNG file's bytes.
  async screenshotPng() {
    const { data } = await this.call('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  // Waits for the page's next animation frame: a drawing the page asked for before runs
  // first, so whatever it had taken by then is on the canvas.
  drawn() {
    return this.evaluate('new Promise((r) => requestAnimationFrame(() => r(true)))');
  }

  // The canvas's box in the page: [left, top, width, height].
  canvasBox() {
    return this.evaluate(`(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    })()`);
  }

  // A left click at a share of the canvas's width and height from its top left corner.
  async click(box, share) {
    const x = box[0] + box[2] * share, y = box[1] + box[3] * share;
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
      await this.call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  keyDown(virtualKey, key, code) {
    return this.call('Input.dispatchKeyEvent',
                     { type: 'rawKeyDown', windowsVirtualKeyCode: virtualKey, key, code });
  }
}

async function launchChromium(profile) {
  const chromium = spawn('/usr/bin/chromium', [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=800,600',
    // Pages side by side stay as busy as a page in front.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', 'about:blank'], { stdio: 'ignore' });
  const exited = new Promise((r) => chromium.on('exit', r));
  const portFile = path.join(profile, 'DevToolsActivePort');
  while (!fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2)
    await pause(100);
  const port = fs.readFileSync(portFile, 'utf8').split('\n')[0];
  const version = await getJson(`http://127.0.0.1:${port}/json/version`);
  const socket = new WebSocket(version.webSocketDebuggerUrl, { perMessageDeflate: false });
  await new Promise((r) => socket.on('open', r));

  let next = 1;
  const pending = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(data);
    if (message.id && pending.has(message.id)) {
      pending.get(message.id)(message);
      pending.delete(message.id);
    }
  });
  // A browser that went away answers nothing more: whatever waits fails instead.
  socket.on('close', () => {
    for (const done of pending.values()) done({ error: { message: 'the browser went away' } });
    pending.clear();
  });
  const call = (sessionId, method, params = {}) => new Promise((resolve, reject) => {
    const id = next++;
    pending.set(id, (m) => (m.error ? reject(new Error(`${method}: ${m.error.message}`))
                                    : resolve(m.result)));
    socket.send(JSON.stringify(sessionId ? { id, method, params, sessionId }
                                         : { id, method, params }));
  });

  return {
    async openPage(url) {
      const { targetId } = await call(null, 'Target.createTarget', { url: 'about:blank', newWindow: true });
      const { sessionId } = await call(null, 'Target.attachToTarget', { targetId, flatten: true });
      const page = new Page((method, params) => call(sessionId, method, params));
      await page.call('Page.navigate', { url });
      return page;
    },
    // For a run that gives up: ends the browser without waiting.
    kill() { chromium.kill(); },
    // Asks the browser to close, so that its helper processes have left the profile
    // folder when it exits.
    async close() {
      await call(null, 'Browser.close').catch(() => chromium.kill());
      await exited;
      socket.close();
    },
  };
}

module.exports = { launchChromium };
