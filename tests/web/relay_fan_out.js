// One relay, started as a process, fans a share out to fifty attendees on loopback: pages
// in headless Chromium, plain WebSocket readers (node-ws) and native attendees on the TCP
// link decoding with the portable decoder (link_readers). A stand-in presenting client
// plays the recorded sessions in rounds and waits after each until every reading attendee
// has all of it, so nothing here depends on timing.
//
// One native attendee stops reading after the first round. The others must go on getting
// every packet while its queue fills; once the relay says it fell behind (and asks for a
// key frame) it reads again and must come back at a key frame. On loopback the kernel's
// buffers for its connection take a few megabytes before the relay's 1 MiB queue starts
// filling, which is most of this test's time.
// At the end of the share every attendee's picture must equal the native decoder's.
//
//   node relay_fan_out.js RECORDINGS_FOLDER SITE_FOLDER RELAY_PROGRAM LINK_READERS_PROGRAM
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const WebSocket = require('ws');
const { launchChromium } = require('./chromium_pages');
const { LinkPresenter, FrameType } = require('./link_presenter');
const { startRelay } = require('./relay_process');
const sessions = require('./recorded_sessions');

const [recordings, site, relayProgram, linkReadersProgram] = process.argv.slice(2);
const kToken = 'fan-out-0123456789';
const kPages = 2, kSockets = 38, kLinks = 10;  // fifty attendees; link reader 0 stops reading
const kMaxRounds = 200;  // far more than a 1 MiB queue and the socket buffers take
const kDeadline = 120000;  // for the whole run: the browser starting, not a measurement

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(done) {
  while (!(await done())) await pause(10);
}

// FNV-1a over the messages' bytes in order, as link_readers reports it.
function fnv(messages) {
  let hash = 2166136261;
  for (const m of messages)
    for (const b of m) hash = Math.imul(hash ^ b, 16777619) >>> 0;
  return hash.toString(16).padStart(8, '0');
}

// Native attendees: { least packets every one has (but the first, once it stopped), results at the end, order(),
// which stops or restarts the first one }.
function startLinkReaders(port, folder) {
  const readers = spawn(linkReadersProgram, [String(port), String(kLinks), folder],
                        { stdio: ['pipe', 'pipe', 'inherit'] });
  const state = { least: 0, results: [], process: readers,
                  order: (line) => readers.stdin.write(`${line}\n`) };
  let rest = '';
  readers.stdout.setEncoding('utf8');
  readers.stdout.on('data', (text) => {
    const parts = (rest + text).split('\n');
    rest = parts.pop();
    for (const line of parts) {
      let m;
      if ((m = /^have (\d+)$/.exec(line))) state.least = Number(m[1]);
      if ((m = /^reader (\d+): (\d+) ([0-9a-f]{8})$/.exec(line)))
        state.results[Number(m[1])] = { packets: Number(m[2]), hash: m[3] };
    }
  });
  state.exited = new Promise((r) => readers.on('exit', r));
  return state;
}

function openSocket(port, id) {
  const socket = new WebSocket(`ws://127.0.0.1:${port}/ws?token=${kToken}&id=${id}`,
                               { perMessageDeflate: false });
  const reader = { socket, messages: [], closed: false };
  socket.on('message', (data) => reader.messages.push(Buffer.from(data)));
  reader.done = new Promise((r) => socket.on('close', () => { reader.closed = true; r(); }));
  socket.on('error', () => {});
  return reader;
}

// The picture the WebAssembly build of the decoder gives after `messages`.
function decodedPicture(m, messages) {
  const attendee = m._pc_create();
  for (const message of messages) {
    m.HEAPU8.set(message, m._pc_packet_room(attendee, message.length));
    m._pc_apply_packet(attendee, message.length);
    m._pc_take_shown(attendee);
  }
  const width = m._pc_width(attendee), height = m._pc_height(attendee);
  const at = m._pc_rgba(attendee);
  const rgba = at ? Buffer.from(m.HEAPU8.subarray(at, at + width * height * 4)) : Buffer.alloc(0);
  m._pc_destroy(attendee);
  return rgba;
}

async function main() {
  let giveUp = () => {};
  const timer = setTimeout(() => {
    console.error('no end within the deadline');
    giveUp();
    process.exit(1);
  }, kDeadline);
  let passed = 0, failed = 0;
  const check = (what, ok, detail) => {
    if (ok) ++passed; else ++failed;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  };

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'panecast-fan-out-'));
  const profile = path.join(work, 'profile');
  fs.mkdirSync(profile);
  const presenter = await new LinkPresenter().listen();
  const relay = await startRelay(relayProgram, presenter.port,
                                 ['--web-root', site, '--token', kToken, '--queue-mib', '1']);
  await presenter.connected;
  const links = startLinkReaders(relay.port, work);
  const sockets = [];
  for (let i = 0; i < kSockets; ++i) sockets.push(openSocket(relay.webPort, `socket-${i}`));
  const browser = await launchChromium(profile);
  giveUp = () => {
    browser.kill();
    relay.kill();
    links.process.kill();
  };
  const pages = [];
  for (let i = 0; i < kPages; ++i)
    pages.push(await browser.openPage(
      `http://127.0.0.1:${relay.webPort}/?token=${kToken}&id=page-${i}`));
  await until(() => relay.lines.filter((l) => / joined /.test(l)).length === kPages + kSockets + kLinks);
  // Their arrival made the relay ask for a key frame: every session starts with one.
  await presenter.nextOf(FrameType.keyFrameRequest);

  const names = sessions.sessionNames(recordings);
  const messages = new Map(names.map((n) => [n, sessions.messagesOf(recordings, n)]));
  const sent = [];
  let next = 0;
  // Plays `count` sessions, then waits until every attendee that reads has all of them.
  const round = async (count, only = names) => {
    for (let i = 0; i < count; ++i) {
      for (const message of messages.get(only[next++ % only.length])) {
        presenter.sendPacket(message);
        sent.push(message);
      }
    }
    await until(() => links.least >= sent.length &&
                      sockets.every((s) => s.messages.length >= sent.length));
    for (const page of pages) await page.settled(sent.length);
  };

  await round(names.length);
  links.order('stop');
  const stoppedAt = sent.length;
  let rounds = 0;
  const whole = names.filter((n) => !n.startsWith('pieces'));
  while (!relay.lines.some((l) => /fell behind/.test(l)) && rounds < kMaxRounds) {
    await round(whole.length, whole);
    ++rounds;
  }
  check('the reader that stopped fell behind while the others got every round',
        rounds < kMaxRounds, `${rounds} rounds of ${names.length} sessions, ${sent.length} packets`);
  // It waits for a key frame, which the relay asks for.
  await presenter.nextOf(FrameType.keyFrameRequest);
  links.order('go');
  await round(names.length);
  presenter.end();

  await Promise.all(sockets.map((s) => s.done));
  links.process.stdin.end();
  await links.exited;
  const want = sessions.finalPicture(recordings, names[(next - 1) % names.length]);
  const create = require(path.resolve(site, 'panecast_web.js'));
  const m = await create({ wasmBinary: fs.readFileSync(path.join(site, 'panecast_web.wasm')) });

  // Every reader that kept reading has every packet, byte for byte, and the picture.
  const sentHash = fnv(sent);
  const sameAsSent = (messages) => messages.length === sent.length &&
                                   messages.every((message, i) => message.equals(sent[i]));
  // The plain readers decode nothing: having every packet, byte for byte, they have what
  // decodes to the presenter's picture.
  const socketsWhole = sockets.filter((s) => sameAsSent(s.messages)).length;
  check('every WebSocket reader has every packet', socketsWhole === kSockets,
        `${socketsWhole} of ${kSockets}`);
  check('which decode to the presenter\'s picture',
        sessions.differingPixels(want, decodedPicture(m, sent)) === 0);
  const linksWhole = links.results.slice(1).filter(
    (r) => r && r.packets === sent.length && r.hash === sentHash).length;
  check('every native attendee on the TCP link that kept reading has every packet',
        linksWhole === kLinks - 1, `${linksWhole} of ${kLinks - 1}`);
  let linkPictures = 0;
  for (let i = 0; i < kLinks; ++i) {
    const file = path.join(work, `reader-${i}.rgba`);
    if (fs.existsSync(file) && sessions.differingPixels(want, fs.readFileSync(file)) === 0)
      ++linkPictures;
  }
  check('and every one shows the presenter\'s picture, the one that stopped too',
        linkPictures === kLinks, `${linkPictures} of ${kLinks}`);
  for (let i = 0; i < kPages; ++i) {
    const differing = sessions.differingPixels(want, await pages[i].canvasRgba());
    check(`page ${i}'s canvas equals the presenter's picture`, differing === 0,
          `${differing} pixels differ`);
  }

  // The reader that stopped: what its connection held when it stopped, unbroken, then
  // everything from the start of a later session on.
  const got = sessions.messagesIn(path.join(work, 'reader-0.packets'));
  let held = 0;
  while (held < got.length && held < sent.length && got[held].equals(sent[held])) ++held;
  const rejoined = sent.length - (got.length - held);
  const tail = got.slice(held);
  check('the reader that stopped has an unbroken start, then everything from a key frame on',
        held >= stoppedAt && held < rejoined && sessions.isKeyFrameStart(sent[rejoined]) &&
        tail.every((message, i) => message.equals(sent[rejoined + i])),
        `${held} packets, then from packet ${rejoined} of ${sent.length}`);
  check('it fell behind once', relay.lines.filter((l) => /fell behind/.test(l)).length === 1);

  clearTimeout(timer);
  await browser.close();
  check('the relay ends with the share, in good order', (await relay.exited) === 0);
  // The browser's helper processes may still be writing into its profile for a moment.
  fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
