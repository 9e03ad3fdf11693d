// The web attendee's decoder in WebAssembly against the same code built natively: the
// native recorder (web_recordings) writes scripted sessions and what its build of the
// decoder's interface gave after each message; here the WebAssembly build is fed the
// same messages and must give the same bytes, picture and commands alike.
//
//   node decoder_equality.js RECORDER SITE_FOLDER WORK_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const [recorder, site, work] = process.argv.slice(2);
if (!work) {
  console.error('usage: node decoder_equality.js RECORDER SITE_FOLDER WORK_FOLDER');
  process.exit(2);
}
for (const file of ['panecast_web.js', 'panecast_web.wasm']) {
  if (!fs.existsSync(path.join(site, file))) {
    console.error(`${path.join(site, file)} is missing: build the web attendee (make wasm)`);
    process.exit(1);
  }
}
fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
execFileSync(recorder, [work], { stdio: 'inherit' });

// The same record web_recordings writes after each message.
function record(m, attendee, message) {
  const room = m._pc_packet_room(attendee, message.length);
  m.HEAPU8.set(message, room);
  const parts = [];
  const u32 = (v) => {
    const b = Buffer.alloc(4);
    b.writeUInt32LE(v >>> 0);
    parts.push(b);
  };
  parts.push(Buffer.from([m._pc_apply_packet(attendee, message.length)]));
  const width = m._pc_width(attendee), height = m._pc_height(attendee);
  u32(width);
  u32(height);
  parts.push(Buffer.from([m._pc_take_shown(attendee)]));
  const rect = m._pc_shown_rect(attendee) >> 2;
  for (let i = 0; i < 4; ++i) u32(m.HEAP32[rect + i]);
  // Each command's bytes are read before the next one is built over them.
  for (const build of [() => m._pc_mouse_command(attendee, 0x201, 100, 70, 0),
                       () => m._pc_key_command(attendee, 0x100, 0x41)]) {
    const length = build();
    u32(length);
    const at = m._pc_command(attendee);
    parts.push(Buffer.from(m.HEAPU8.subarray(at, at + length)));
  }
  const rgba = m._pc_rgba(attendee);
  if (rgba) parts.push(Buffer.from(m.HEAPU8.subarray(rgba, rgba + width * height * 4)));
  return Buffer.concat(parts);
}

// Where two records first differ, in words.
function describe(ours, theirs) {
  let i = 0;
  while (i < ours.length && i < theirs.length && ours[i] === theirs[i]) ++i;
  const width = ours.readUInt32LE(1), height = ours.readUInt32LE(5);
  const head = ours.length - width * height * 4;
  if (i >= head && width) {
    const pixel = (i - head) >> 2;
    return `pixel (${pixel % width}, ${Math.floor(pixel / width)})`;
  }
  return `byte ${i} of the record (lengths ${ours.length} and ${theirs.length})`;
}

async function main() {
  const create = require(path.resolve(site, 'panecast_web.js'));
  const m = await create({ wasmBinary: fs.readFileSync(path.join(site, 'panecast_web.wasm')) });
  const sessions = fs.readFileSync(path.join(work, 'sessions.txt'), 'utf8').trim().split('\n');
  let passed = 0, failed = 0;
  for (const line of sessions) {
    const [name, ownId, drawAllOnce] = line.split(' ');
    const packets = fs.readFileSync(path.join(work, `${name}.packets`));
    const expected = fs.readFileSync(path.join(work, `${name}.expected`));
    const attendee = m._pc_create();
    const id = Buffer.from(ownId);
    m.HEAPU8.set(id, m._pc_own_id_room(attendee));
    m._pc_set_own_id(attendee, id.length);
    m._pc_set_draw_all_once(attendee, Number(drawAllOnce));
    let at = 0, done = 0, index = 0, failure = '';
    for (; at < packets.length && !failure; ++index) {
      const length = packets.readUInt32LE(at);
      const ours = record(m, attendee, packets.subarray(at + 4, at + 4 + length));
      at += 4 + length;
      const theirs = expected.subarray(done, done + ours.length);
      if (!ours.equals(theirs)) failure = `message ${index}: ${describe(ours, theirs)}`;
      done += ours.length;
    }
    if (!failure && done !== expected.length) failure = `${expected.length - done} bytes of the record left over`;
    m._pc_destroy(attendee);
    if (failure) {
      ++failed;
      console.log(`FAIL ${name}: ${failure}`);
    } else {
      ++passed;
      console.log(`ok   ${name}: ${index} messages, ${expected.length} bytes alike`);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed || !passed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
