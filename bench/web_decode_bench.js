// The browser's decoder (the WebAssembly build, timed under node) against the native
// build of the same code on the same packets: web_decode_native writes the frames and
// times itself; here the WebAssembly build decodes them the same way, the page's way.
// Prints milliseconds per frame for both and the ratio. The picture after the last frame
// must equal the native one, or the program exits non-zero; timing never does.
//
//   node web_decode_bench.js WEB_DECODE_NATIVE SITE_FOLDER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const [native, site] = process.argv.slice(2);
const kRounds = 5;

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'panecast-decode-bench-'));
  const file = path.join(work, 'frames');
  try {
    const [, count, nativeMs] = execFileSync(native, [file], { encoding: 'utf8' }).trim().split(' ');
    const bytes = fs.readFileSync(file);
    const frames = [];
    for (let at = 0; at < bytes.length; at += 4 + bytes.readUInt32LE(at))
      frames.push(bytes.subarray(at + 4, at + 4 + bytes.readUInt32LE(at)));
    const create = require(path.resolve(site, 'panecast_web.js'));
    const m = await create({ wasmBinary: fs.readFileSync(path.join(site, 'panecast_web.wasm')) });
    let best = Infinity, last = 0;
    for (let round = 0; round < kRounds; ++round) {
      const attendee = m._pc_create();
      const start = process.hrtime.bigint();
      for (const frame of frames) {
        m.HEAPU8.set(frame, m._pc_packet_room(attendee, frame.length));
        m._pc_apply_packet(attendee, frame.length);
        m._pc_take_shown(attendee);
      }
      best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e6);
      if (last) m._pc_destroy(last);
      last = attendee;
    }
    const width = m._pc_width(last), height = m._pc_height(last), at = m._pc_rgba(last);
    const same = Buffer.from(m.HEAPU8.subarray(at, at + width * height * 4))
      .equals(fs.readFileSync(`${file}.rgba`));
    const wasmMs = best / frames.length;
    console.log(`${count} frames of 1920 x 1080 at 32 bits, through the page's calls`);
    console.log(`native ${Number(nativeMs).toFixed(3)} ms per frame | WebAssembly under node ` +
                `${wasmMs.toFixed(3)} ms per frame | ratio ${(wasmMs / Number(nativeMs)).toFixed(2)}`);
    if (!same) {
      console.log('FAIL: the WebAssembly picture differs from the native one');
      process.exitCode = 1;
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
