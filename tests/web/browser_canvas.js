// The web attendee's page in headless Chromium, driven over its DevTools protocol: a
// stand-in relay on one loopback port serves the site and, on the page's WebSocket, the
// messages web_recordings recorded; the canvas must then hold the picture the native
// decoder gave after the last one, pixel for pixel. Then control is granted to the page's
// id: a click and a key press on the canvas come back as commands, and nothing comes
// back while control is not granted.
//
//   node browser_canvas.js RECORDINGS_FOLDER SITE_FOLDER
// (web_recordings has filled the folder: the decoder_equality test runs it.)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { spawn } = require('child_process');
const WebSocket = require('ws');

const [recordings, site] = process.argv.slice(2);
const kToken = 'sesame';
const kOwnId = 'web-7';
const kDeadline = 60000;  // for the whole run: the browser starting, not a measurement

function messagesOf(name) {
  const packets = fs.readFileSync(path.join(recordings, `${name}.packets`));
  const out = [];
  for (let at = 0; at < packets.length;) {
    const length = packets.readUInt32LE(at);
    out.push(packets.subarray(at + 4, at + 4 + length));
    at += 4 + length;
  }
  return out;
}

// The RGBA picture the native decoder held after the last message.
function finalPicture(name, count) {
  const d = fs.readFileSync(path.join(recordings, `${name}.expected`));
  let at = 0, picture = null;
  for (let i = 0; i < count; ++i) {
    const width = d.readUInt32LE(at + 1), height = d.readUInt32LE(at + 5);
    let j = at + 26;
    j += 4 + d.readUInt32LE(j);
    j += 4 + d.readUInt32LE(j);
    picture = { width, height, rgba: d.subarray(j, j + width * height * 4) };
    at = j + width * height * 4;
  }
  return picture;
}

// A difference frame that carries only a remote-control section.
function controlPacket(state, id) {
  const idBytes = Buffer.from(id);
  const section = Buffer.alloc(8 + idBytes.length);
  section[0] = 0x01;
  section.writeUInt32LE(section.length, 1);
  section[5] = state;
  section.writeUInt16LE(idBytes.length, 6);
  idBytes.copy(section, 8);
  const header = Buffer.alloc(11);
  header[0] = 11;
  header.writeUInt32LE(1000, 1);
  header[9] = 0x02;  // host order
  header[10] = 0x01;
  return Buffer.concat([header, section]);
}

// The stand-in relay: the site's files over HTTP, the session's messages over WebSocket,
// what the page sends back queued for the test.
function startRelay() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                  '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://relay');
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    const file = path.join(site, path.basename(name));
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'text/plain' });
    response.end(fs.readFileSync(file));
  });
  const relay = { server, page: null, received: [], waiting: null };
  const sockets = new WebSocket.Server({ server, path: '/ws' });
  sockets.on('connection', (socket, request) => {
    const url = new URL(request.url, 'http://relay');
    if (url.searchParams.get('token') !== kToken || url.searchParams.get('id') !== kOwnId) {
      socket.close();
      return;
    }
    relay.page = socket;
    socket.on('message', (data) => {
      relay.received.push(Buffer.from(data));
      if (relay.waiting) relay.waiting();
    });
    if (relay.connected) relay.connected();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(relay)));
}

// The next command the page sends.
function nextCommand(relay) {
  if (relay.received.length) return Promise.resolve(relay.received.shift());
  return new Promise((resolve) => {
    relay.waiting = () => {
      relay.waiting = null;
      resolve(relay.received.shift());
    };
  });
}

// A DevTools connection to the browser's one page.
async function openBrowser(url, profile) {
  const browser = spawn('/usr/bin/chromium', [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=800,600',
    'about:blank'], { stdio: 'ignore' });
  const portFile = path.join(profile, 'DevToolsActivePort');
  while (!fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2)
    await new Promise((r) => setTimeout(r, 100));
  const port = fs.readFileSync(portFile, 'utf8').split('\n')[0];
  const targets = await new Promise((resolve, reject) => {
    http.get(`http://127.0.0.1:${port}/json/list`, (response) => {
      let body = '';
      response.on('data', (c) => { body += c; });
      response.on('end', () => resolve(JSON.parse(body)));
    }).on('error', reject);
  });
  const page = targets.find((t) => t.type === 'page');
  const socket = new WebSocket(page.webSocketDebuggerUrl, { perMessageDeflate: false });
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
  const call = (method, params = {}) => new Promise((resolve, reject) => {
    const id = next++;
    pending.set(id, (m) => (m.error ? reject(new Error(`${method}: ${m.error.message}`)) : resolve(m.result)));
    socket.send(JSON.stringify({ id, method, params }));
  });
  const evaluate = async (expression) => {
    const result = await call('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(result.exceptionDetails.text);
    return result.result.value;
  };
  await call('Page.navigate', { url });
  return { browser, socket, call, evaluate };
}

// Waits until the page has taken `count` messages and has them all on the canvas.
async function settled(page, count) {
  while (Number(await page.evaluate('document.body.dataset.settled || 0')) < count)
    await new Promise((r) => setTimeout(r, 20));
}

async function main() {
  const timer = setTimeout(() => { console.error('no end within the deadline'); process.exit(1); }, kDeadline);
  const relay = await startRelay();
  const port = relay.server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'panecast-browser-'));
  const connected = new Promise((r) => { relay.connected = r; });
  const page = await openBrowser(`http://127.0.0.1:${port}/?token=${kToken}&id=${kOwnId}`, profile);
  let passed = 0, failed = 0;
  const check = (what, ok, detail) => {
    if (ok) ++passed; else ++failed;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  };
  try {
    await connected;
    // The sessions one after the other on the one link: each starts with its key frame.
    let sent = 0;
    const names = fs.readFileSync(path.join(recordings, 'sessions.txt'), 'utf8').trim().split('\n')
      .map((line) => line.split(' ')[0]);
    for (const name of names) {
      const messages = messagesOf(name);
      for (const message of messages) relay.page.send(message);
      sent += messages.length;
      await settled(page, sent);
      const want = finalPicture(name, messages.length);
      const canvas = await page.evaluate(`(() => {
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
        return btoa(s);
      })()`);
      const seen = Buffer.from(canvas, 'base64');
      let differing = 0;
      for (let i = 0; i < want.rgba.length; i += 4)
        if (seen.readUInt32BE(i) !== want.rgba.readUInt32BE(i)) ++differing;
      check(`${name}: canvas equals the decoded picture`,
            seen.length === want.rgba.length && differing === 0,
            `${differing} pixels differ, ${seen.length} bytes for ${want.rgba.length}`);
    }

    // Control: clicks a quarter of the way in while not let in, in the middle once let in
    // (the middle of the canvas is the middle of the frame).
    const box = await page.evaluate(`(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    })()`);
    const click = async (share) => {
      const x = box[0] + box[2] * share, y = box[1] + box[3] * share;
      for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
        await page.call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    };
    const grant = async (state, id) => {
      relay.page.send(controlPacket(state, id));
      await settled(page, ++sent);
    };
    await grant(3, '');  // nobody controls
    await click(0.25);
    await grant(1, 'someone-else');
    await click(0.25);
    await grant(1, kOwnId);
    await click(0.5);
    await page.call('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 0x41, key: 'a', code: 'KeyA' });
    const frame = finalPicture(names[names.length - 1], messagesOf(names[names.length - 1]).length);
    // Every command the relay hears is from the click made once let in: moves to the
    // middle, then the press there.
    let first = await nextCommand(relay);
    let moves = 0;
    const inMiddle = (c) => Math.abs(c.readUInt16LE(3) - frame.width / 2) <= 1 &&
                            Math.abs(c.readUInt16LE(5) - frame.height / 2) <= 1;
    while (first[0] === 1 && first.readUInt16LE(1) === 0x200) {
      moves += inMiddle(first) ? 0 : 1;
      first = await nextCommand(relay);
    }
    check('no command while this attendee was not let in', moves === 0, `${moves} moves elsewhere`);
    check('a click under control is a left-button press at the frame point',
          first.length === 11 + kOwnId.length && first[0] === 1 && first.readUInt16LE(1) === 0x201 &&
          inMiddle(first) && first.subarray(11).toString() === kOwnId, first.toString('hex'));
    const release = await nextCommand(relay);
    check('then its release', release[0] === 1 && release.readUInt16LE(1) === 0x202, release.toString('hex'));
    const key = await nextCommand(relay);
    check('a key press under control is a key-down command', key[0] === 2 &&
          key.readUInt16LE(1) === 0x100 && key[3] === 0x41, key.toString('hex'));
  } finally {
    clearTimeout(timer);
    page.socket.close();
    const exited = page.browser.exitCode !== null ? Promise.resolve()
                                                  : new Promise((r) => page.browser.once('exit', r));
    page.browser.kill();
    relay.server.close();
    await exited;
    // The browser's helper processes may still be writing into the profile for a moment.
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
