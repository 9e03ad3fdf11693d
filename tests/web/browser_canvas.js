// The web attendee's page in headless Chromium, driven over its DevTools protocol: the
// messages web_recordings recorded reach the page's WebSocket, and after each session the
// canvas must hold the picture the native decoder gave after its last message, pixel for
// pixel. Then control is granted to the page's id: a click and a key press on the canvas
// come back as commands, and nothing comes back while control is not granted.
//
//   node browser_canvas.js RECORDINGS_FOLDER SITE_FOLDER [RELAY_PROGRAM]
//
// Without a relay program a stand-in on one loopback port serves the site and carries the
// messages, which tests the page alone. With one, the real relay runs as a process and
// serves the site; a stand-in presenting client (link_presenter.js) feeds it over the TCP
// link, starts when the relay asks for a key frame for the page, and hears the commands
// the relay lets through.
// (web_recordings has filled the folder: the decoder_equality test runs it.)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const WebSocket = require('ws');
const { launchChromium } = require('./chromium_pages');
const { LinkPresenter, FrameType } = require('./link_presenter');
const { startRelay } = require('./relay_process');
const sessions = require('./recorded_sessions');

const [recordings, site, relayProgram] = process.argv.slice(2);
const kToken = 'sesame-0123456789';
const kOwnId = 'web-7';
const kDeadline = 60000;  // for the whole run: the browser starting, not a measurement

// What carries the messages to the page and its commands back: { url, joined, send,
// nextCommand, close }. `joined` resolves once the page's WebSocket is open and watching.
function standIn() {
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
  let page = null, connected;
  const received = [];
  let waiting = null;
  const joined = new Promise((r) => { connected = r; });
  const sockets = new WebSocket.Server({ server, path: '/ws' });
  sockets.on('connection', (socket, request) => {
    const url = new URL(request.url, 'http://relay');
    if (url.searchParams.get('token') !== kToken || url.searchParams.get('id') !== kOwnId) {
      socket.close();
      return;
    }
    page = socket;
    socket.on('message', (data) => {
      received.push(Buffer.from(data));
      if (waiting) waiting();
    });
    connected();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/?token=${kToken}&id=${kOwnId}`,
    joined,
    send: (message) => page.send(message),
    nextCommand() {
      if (received.length) return Promise.resolve(received.shift());
      return new Promise((r) => {
        waiting = () => {
          waiting = null;
          r(received.shift());
        };
      });
    },
    close: async () => { server.close(); },
    kill: () => {},
  })));
}

async function throughRelay() {
  const presenter = await new LinkPresenter().listen();
  const relay = await startRelay(relayProgram, presenter.port,
                                 ['--web-root', site, '--token', kToken]);
  await presenter.connected;
  return {
    url: `http://127.0.0.1:${relay.webPort}/?token=${kToken}&id=${kOwnId}`,
    // The relay asks for a key frame when the page joins: the sessions answer it.
    joined: presenter.nextOf(FrameType.keyFrameRequest),
    send: (message) => presenter.sendPacket(message),
    nextCommand: async () => (await presenter.nextOf(FrameType.command) || {}).payload,
    // The share ends at the presenter; the relay passes the end on and exits on its own.
    // True when it exited in good order.
    async close() {
      presenter.end();
      const timer = setTimeout(() => relay.stop(), 10000);
      const code = await relay.exited;
      clearTimeout(timer);
      return code === 0;
    },
    kill: () => relay.kill(),
  };
}

async function main() {
  let giveUp = () => {};
  const timer = setTimeout(() => {
    console.error('no end within the deadline');
    giveUp();
    process.exit(1);
  }, kDeadline);
  const carrier = await (relayProgram ? throughRelay() : standIn());
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'panecast-browser-'));
  const browser = await launchChromium(profile);
  giveUp = () => {
    browser.kill();
    carrier.kill();
  };
  let passed = 0, failed = 0;
  const check = (what, ok, detail) => {
    if (ok) ++passed; else ++failed;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  };
  try {
    const page = await browser.openPage(carrier.url);
    await carrier.joined;
    // The sessions one after the other on the one link: each starts with its key frame.
    let sent = 0;
    const names = sessions.sessionNames(recordings);
    for (const name of names) {
      const messages = sessions.messagesOf(recordings, name);
      for (const message of messages) carrier.send(message);
      sent += messages.length;
      await page.settled(sent);
      const want = sessions.finalPicture(recordings, name);
      const seen = await page.canvasRgba();
      const differing = sessions.differingPixels(want, seen);
      check(`${name}: canvas equals the decoded picture`, differing === 0,
            `${differing} pixels differ, ${seen.length} bytes for ${want.rgba.length}`);
    }

    // Control: clicks a quarter of the way in while not let in, in the middle once let in
    // (the middle of the canvas is the middle of the frame).
    const box = await page.canvasBox();
    const grant = async (state, id) => {
      carrier.send(sessions.controlPacket(state, id));
      await page.settled(++sent);
    };
    await grant(3, '');  // nobody controls
    await page.click(box, 0.25);
    await grant(1, 'someone-else');
    await page.click(box, 0.25);
    await grant(1, kOwnId);
    await page.click(box, 0.5);
    await page.keyDown(0x41, 'a', 'KeyA');
    const frame = sessions.finalPicture(recordings, names[names.length - 1]);
    // Every command that arrives is from the click made once let in: moves to the middle,
    // then the press there.
    let first = await carrier.nextCommand();
    let moves = 0;
    const inMiddle = (c) => Math.abs(c.readUInt16LE(3) - frame.width / 2) <= 1 &&
                            Math.abs(c.readUInt16LE(5) - frame.height / 2) <= 1;
    while (first[0] === 1 && first.readUInt16LE(1) === 0x200) {
      moves += inMiddle(first) ? 0 : 1;
      first = await carrier.nextCommand();
    }
    check('no command while this attendee was not let in', moves === 0, `${moves} moves elsewhere`);
    check('a click under control is a left-button press at the frame point',
          first.length === 11 + kOwnId.length && first[0] === 1 && first.readUInt16LE(1) === 0x201 &&
          inMiddle(first) && first.subarray(11).toString() === kOwnId, first.toString('hex'));
    const release = await carrier.nextCommand();
    check('then its release', release[0] === 1 && release.readUInt16LE(1) === 0x202, release.toString('hex'));
    const key = await carrier.nextCommand();
    check('a key press under control is a key-down command', key[0] === 2 &&
          key.readUInt16LE(1) === 0x100 && key[3] === 0x41, key.toString('hex'));
  } finally {
    clearTimeout(timer);
    await browser.close();
    const endedWell = await carrier.close();
    if (relayProgram) check('the relay ends with the share, in good order', endedWell);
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
